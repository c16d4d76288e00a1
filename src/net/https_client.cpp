#include "net/https_client.h"

#include "base/unicode.h"

namespace vexo {

std::optional<std::string> HttpReply::header(std::string_view name) const {
  return std::nullopt;
}

Result<HttpReply> https_get(const HttpRequest& request, std::stop_token stop) {
  return Err("HTTPS client not built yet");
}

}  // namespace vexo
