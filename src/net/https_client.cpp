#include "net/https_client.h"

#include <curl/curl.h>
#include <fmt/format.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string_view>

#include "i18n/i18n.h"

namespace vexo {

namespace {

// The TLS library keeps state per thread and frees it as each thread ends, through
// bookkeeping that its own exit handler tears down. A job dropped shortly before the program
// exits may still be ending then (the joiner of retired threads waits for it from the exit
// handlers, in whatever order they run): its state would outlive the bookkeeping and leak.
// So the library is set up without that handler, before curl sets it up with one; its
// process-wide state lasts as long as the process, and every thread frees its own whenever
// it ends. curl's own global cleanup is not called for the same reason: no point of the exit
// is known to come after every thread that may still use it.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    curl_global_init(CURL_GLOBAL_DEFAULT);
  });
}

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool ascii_iequal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

// Every failure reads "Download failed: <why>", never with the address (it can hold a key) nor
// anything of the answer (outside input).
std::string download_failed_text(bool english, const char* why_fr, const char* why_en) {
  return english ? fmt::format("Download failed: {}", why_en)
                 : fmt::format("Téléchargement impossible : {}", why_fr);
}

Error download_failed(const char* why_fr, const char* why_en) {
  return Err(download_failed_text(is_english(), why_fr, why_en));
}

constexpr const char* kTooLargeFr = "réponse trop volumineuse";
constexpr const char* kTooLargeEn = "reply too large";

Error error_of(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return download_failed("serveur introuvable", "server not found");
    case CURLE_COULDNT_CONNECT:
      return download_failed("connexion impossible", "could not connect");
    case CURLE_OPERATION_TIMEDOUT:
      return download_failed("délai dépassé", "timed out");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      return download_failed("certificat du serveur refusé", "server certificate refused");
    case CURLE_SSL_CONNECT_ERROR:
      return download_failed("échec de la connexion sécurisée", "secure connection failed");
    case CURLE_FILESIZE_EXCEEDED:
      return download_failed(kTooLargeFr, kTooLargeEn);
    case CURLE_BAD_CONTENT_ENCODING:
      return download_failed("réponse compressée illisible", "unreadable compressed reply");
    case CURLE_UNSUPPORTED_PROTOCOL:
      return download_failed("adresse refusée, seul https est permis",
                             "address refused, only https is allowed");
    case CURLE_URL_MALFORMAT:
      return download_failed("adresse invalide", "invalid address");
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
      return download_failed("connexion interrompue", "connection lost");
    case CURLE_WEIRD_SERVER_REPLY:
      return download_failed("réponse du serveur illisible", "unreadable server reply");
    default:
      break;
  }
  // curl's own short text names the category only, never the address.
  return Err(fmt::format("{}{}", translate("Téléchargement impossible : ", "Download failed: "),
                         curl_easy_strerror(code)));
}

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// An address as curl itself reads it, so that the rules below judge the very host curl
// would connect to (a "user@host" trick cannot slip past).
struct Address {
  UrlHandle handle;
  std::string scheme;  // lower case
  std::string host;    // "[::1]" for IPv6
  bool loopback = false;
  bool https() const { return scheme == "https"; }
};

std::optional<std::string> url_part(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr) return std::nullopt;
  std::string out(text);
  curl_free(text);
  return out;
}

std::optional<Address> parse_address(const std::string& text) {
  UrlHandle handle(curl_url());
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
    return std::nullopt;
  auto scheme = url_part(handle.get(), CURLUPART_SCHEME);
  if (!scheme) return std::nullopt;
  // A file address has no host: it is refused by its scheme.
  auto host = url_part(handle.get(), CURLUPART_HOST).value_or("");
  Address out{.handle = std::move(handle), .scheme = std::move(*scheme), .host = std::move(host)};
  std::transform(out.scheme.begin(), out.scheme.end(), out.scheme.begin(), ascii_lower);
  out.loopback =
      out.host == "127.0.0.1" || out.host == "[::1]" || ascii_iequal(out.host, "localhost");
  return out;
}

bool allowed_first(const Address& a, bool allow_plain_http) {
  return a.https() || (a.scheme == "http" && (a.loopback || allow_plain_http));
}

// From https only to https; from the machine's own http server to https or back to itself.
bool allowed_redirect(const Address& from, const Address& to) {
  if (to.https()) return true;
  return !from.https() && from.loopback && to.scheme == "http" && ascii_iequal(to.host, from.host);
}

bool has_line_break(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

struct Transfer {
  std::size_t cap = 0;
  bool over_cap = false;
  std::vector<std::uint8_t> body;
  std::vector<std::pair<std::string, std::string>> headers;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (n > t.cap - t.body.size()) {
    t.over_cap = true;
    return 0;  // curl aborts the transfer with a write error
  }
  t.body.insert(t.body.end(), data, data + n);
  return n;
}

std::string_view trim_spaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  const std::string_view line = trim_spaces(std::string_view(data, n));
  if (line.starts_with("HTTP/")) {
    t.headers.clear();  // a new answer (after "100 Continue" for instance)
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    t.headers.emplace_back(std::string(trim_spaces(line.substr(0, colon))),
                           std::string(trim_spaces(line.substr(colon + 1))));
  }
  return n;
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Runs one transfer on the multi handle, so that a stop request wakes the wait at once
// instead of at curl's next progress tick.
CURLcode perform(CURLM* multi, CURL* easy, const std::stop_token& stop, bool& stopped) {
  curl_multi_add_handle(multi, easy);
  CURLcode result = CURLE_OK;
  {
    std::stop_callback wake(stop, [multi] { curl_multi_wakeup(multi); });
    int running = 1;
    while (true) {
      if (stop.stop_requested()) {
        stopped = true;
        break;
      }
      if (curl_multi_perform(multi, &running) != CURLM_OK) {
        result = CURLE_FAILED_INIT;
        break;
      }
      if (running == 0) break;
      curl_multi_poll(multi, nullptr, 0, 250, nullptr);
    }
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left))
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) result = msg->data.result;
  }
  curl_multi_remove_handle(multi, easy);
  return result;
}

}  // namespace

bool is_reply_too_large(std::string_view error) {
  return error == download_failed_text(false, kTooLargeFr, kTooLargeEn) ||
         error == download_failed_text(true, kTooLargeFr, kTooLargeEn);
}

std::optional<std::string> HttpReply::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (ascii_iequal(key, name)) return value;
  return std::nullopt;
}

Result<HttpReply> https_get(const HttpRequest& request, std::stop_token stop) {
  init_curl_once();
  if (has_line_break(request.user_agent))
    return download_failed("requête invalide", "invalid request");
  for (const auto& [name, value] : request.headers)
    if (name.empty() || has_line_break(name) || has_line_break(value) ||
        name.find(':') != std::string::npos)
      return download_failed("requête invalide", "invalid request");

  auto address = parse_address(request.url);
  if (!address) return download_failed("adresse invalide", "invalid address");
  if (!allowed_first(*address, request.allow_plain_http))
    return download_failed("adresse refusée, seul https est permis",
                           "address refused, only https is allowed");

  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  std::unique_ptr<curl_slist, SlistDeleter> header_list(curl_slist_append(nullptr, "Accept: */*"));
  if (!easy || !multi || !header_list)
    return download_failed("client réseau indisponible", "network client unavailable");
  for (const auto& [name, value] : request.headers) {
    curl_slist* grown = curl_slist_append(header_list.get(), (name + ": " + value).c_str());
    if (grown == nullptr)
      return download_failed("client réseau indisponible", "network client unavailable");
    header_list.release();
    header_list.reset(grown);
  }

  // An NTRIP 1 caster answers "SOURCETABLE 200 OK" in place of an HTTP status line; curl
  // reads it as a 200 with its headers and body only when told so. Nothing of a user's is
  // sent in the clear: the address's user and password are dropped.
  std::unique_ptr<curl_slist, SlistDeleter> ntrip_status;
  if (request.allow_plain_http && !address->https()) {
    ntrip_status.reset(curl_slist_append(nullptr, "SOURCETABLE 200 OK"));
    if (!ntrip_status)
      return download_failed("client réseau indisponible", "network client unavailable");
    curl_url_set(address->handle.get(), CURLUPART_USER, nullptr, 0);
    curl_url_set(address->handle.get(), CURLUPART_PASSWORD, nullptr, 0);
    curl_url_set(address->handle.get(), CURLUPART_OPTIONS, nullptr, 0);
  }

  for (int redirects = 0;; ++redirects) {
    Transfer transfer{.cap = request.max_body_bytes};
    CURL* e = easy.get();
    curl_easy_reset(e);
    curl_easy_setopt(e, CURLOPT_CURLU, address->handle.get());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, address->https() ? "https" : "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);  // followed below, each hop checked
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, header_list.get());
    if (!request.user_agent.empty())
      curl_easy_setopt(e, CURLOPT_USERAGENT, request.user_agent.c_str());
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "gzip");
    // Refused from the announced length before any byte arrives; the body callback holds
    // the same cap against what is actually received (inflated, when gzip).
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_body_bytes));
    if (request.timeout_s > 0)
      curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout_s * 1000.0));
    if (request.stall_timeout_s > 0) {
      curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
      curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME,
                       std::max(1L, static_cast<long>(request.stall_timeout_s)));
    }
    if (ntrip_status && !address->https())
      curl_easy_setopt(e, CURLOPT_HTTP200ALIASES, ntrip_status.get());
    // The machine's own server is never reached through a proxy.
    if (address->loopback) curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &transfer);

    bool stopped = false;
    const CURLcode code = perform(multi.get(), e, stop, stopped);
    if (stopped || code == CURLE_ABORTED_BY_CALLBACK)
      return download_failed("interrompu", "stopped");
    if (transfer.over_cap) return download_failed(kTooLargeFr, kTooLargeEn);
    if (code != CURLE_OK) return error_of(code);

    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    const bool redirect =
        status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    char* location = nullptr;
    if (redirect && curl_easy_getinfo(e, CURLINFO_REDIRECT_URL, &location) == CURLE_OK &&
        location != nullptr) {
      if (redirects >= request.max_redirects)
        return download_failed("trop de redirections", "too many redirects");
      auto next = parse_address(location);
      if (!next || !allowed_redirect(*address, *next))
        return download_failed("redirection refusée", "redirect refused");
      address = std::move(next);
      continue;
    }
    HttpReply reply;
    reply.status = status;
    reply.headers = std::move(transfer.headers);
    reply.body = std::move(transfer.body);
    return reply;
  }
}

}  // namespace vexo
