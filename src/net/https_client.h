#pragma once
// The program's one blocking HTTPS client (map tiles, online services). Certificates are
// always verified, redirects are followed only to https and only a few times, every body is
// capped, and a gzip answer is inflated. Failure texts never hold the address or the body:
// an address can carry a user's key, and an answer is outside input.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace vexo {

struct HttpRequest {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;  // "Accept: */*" is always sent
  std::string user_agent;
  std::size_t max_body_bytes = 4u << 20;
  int max_redirects = 3;
  // Plain http to this request's own address, for a protocol that has no TLS (an NTRIP
  // caster's source table). Redirects stay https-only.
  bool allow_plain_http = false;
  double timeout_s = 30.0;  // the whole transfer; 0: no limit
  // Ends a transfer that received nothing for this long (0: never); for large answers whose
  // whole length no single time limit fits.
  double stall_timeout_s = 0.0;
};

struct HttpReply {
  long status = 0;
  std::vector<std::pair<std::string, std::string>> headers;  // as received, in order
  std::vector<std::uint8_t> body;

  bool success() const { return status < 400; }
  // The first header of that name, compared without regard to case.
  std::optional<std::string> header(std::string_view name) const;
};

// A transport failure (no connection, a bad certificate, a refused redirect, a body over its
// cap, a stop request) is an error text in the current language; an HTTP status, good or
// bad, is a reply. Plain http is spoken only to the machine itself (127.0.0.1, ::1,
// localhost), where a local tile server or a test server lives, or to the address of a
// request that allows it; any other http address is refused before a connection is made, and
// so is a redirect from https down to http or from another machine's http to anything but
// https.
Result<HttpReply> https_get(const HttpRequest& request, std::stop_token stop = {});

// Whether a failure of https_get is a body over its cap, in either language: the same address
// would send the same body again, so a caller that retries gives up at once.
bool is_reply_too_large(std::string_view error);

}  // namespace vexo
