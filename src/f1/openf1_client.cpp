// The OpenF1 client: the cache lookup, the paced request with its retries, and the fetch
// that stores an answer only once it has been read.

#include "f1/openf1_client.h"

#include <fmt/format.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>

#include "base/atomic_file.h"
#include "base/platform.h"
#include "i18n/i18n.h"
#include "net/https_client.h"
#include "net/query_value.h"
#include "net/retry_after.h"

namespace vexo {

namespace {

// Waited once ahead of each fetch that goes to the network; an answer from the cache does not pay
// it.
constexpr std::chrono::milliseconds kPauseBeforeRequest{350};
// Retries come on top of the first try, so one fetch sends at most six requests.
constexpr int kMaxRetries = 5;
// Upper limit of a single wait, whether the service named it or the doubling produced it.
constexpr std::int64_t kMaxWaitSeconds = 60;
// Counts the bytes before the ".json" ending, which is added afterwards.
constexpr std::size_t kMaxCacheNameBytes = 180;

// Plain ranges rather than the C library's test, so that the locale cannot change a cache file's
// name.
bool ascii_alnum(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

using vexo::query_value;

// The using-declaration above keeps the text version visible here; without it this overload would
// hide it and the call below would not compile.
std::string query_value(std::int64_t number) {
  return query_value(std::to_string(number));
}

// The car data, location and laps addresses differ by their endpoint alone and share this form.
std::string per_driver_address(std::string_view api_base, std::string_view endpoint,
                               std::int64_t session_key, std::int64_t driver_number) {
  return fmt::format("{}/{}?session_key={}&driver_number={}", api_base, endpoint,
                     query_value(session_key), query_value(driver_number));
}

Error network_error(std::string_view why) {
  // The format string is picked by language at run time, so fmt cannot check it while compiling:
  // both versions must keep the same placeholders.
  return Err(fmt::format(fmt::runtime(translate("Réseau : {}", "Network: {}")), why));
}

Error stopped_error() {
  return network_error(translate("interrompu", "stopped"));
}

Error http_error(long status) {
  return Err(fmt::format(fmt::runtime(translate("OpenF1 : HTTP {} (limite de débit ? réessayez "
                                                "plus tard)",
                                                "OpenF1: HTTP {} (rate limit? try again later)")),
                         status));
}

// Returns false when the stop cut the wait short. The predicate is constantly false, so a spurious
// wake-up goes back to waiting and just the timeout or the stop ends it. The mutex is local
// because the condition variable needs one, not to guard data.
bool sleep_unless_stopped(std::chrono::milliseconds duration, std::stop_token stop) {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  wake.wait_for(lock, stop, duration, [] { return false; });
  return !stop.stop_requested();
}

bool pause(const OpenF1Service& service, std::chrono::milliseconds duration,
           const std::stop_token& stop) {
  if (stop.stop_requested()) return false;
  // A sleep supplied by the service replaces the real one. The token is read again afterwards, so
  // a stop during that sleep counts even if the function reports a full wait.
  if (service.sleep) return service.sleep(duration, stop) && !stop.stop_requested();
  return sleep_unless_stopped(duration, stop);
}

// The service's own Retry-After comes first, held between 1 and 60 s: 0 becomes 1 and 600 becomes
// 60. If the header is absent or cannot be read, the wait doubles with the attempt: 1, 2, 4, 8
// then 16 s.
std::chrono::seconds retry_wait(const HttpReply& reply, int attempt) {
  if (const auto header = reply.header("retry-after")) {
    if (const auto seconds = retry_after_seconds(*header)) {
      // Clamped while still unsigned, so a huge value cannot turn negative in the conversion
      // below.
      const auto clamped =
          std::clamp<std::uint64_t>(*seconds, 1, static_cast<std::uint64_t>(kMaxWaitSeconds));
      return std::chrono::seconds(static_cast<std::int64_t>(clamped));
    }
  }
  return std::chrono::seconds(std::min<std::int64_t>(std::int64_t{1} << attempt, kMaxWaitSeconds));
}

std::string retry_wait_text(long status, std::chrono::seconds wait, int attempt) {
  // attempt counts from 0, so the first retry reads 1/5 and the last 5/5.
  return fmt::format(fmt::runtime(translate("OpenF1 : HTTP {} — nouvel essai dans {} s ({}/{})…",
                                            "OpenF1: HTTP {} — retrying in {} s ({}/{})…")),
                     status, wait.count(), attempt + 1, kMaxRetries);
}

std::optional<std::filesystem::path> cache_path(const OpenF1Service& service,
                                                std::string_view address) {
  // Without a cache directory nothing is read or stored, and each fetch goes to the network.
  if (!service.cache_dir) return std::nullopt;
  return *service.cache_dir / openf1_cache_file_name(service.api_base, address);
}

// A cached body: a file of at least one byte and no larger than an answer may be.
std::optional<std::vector<std::uint8_t>> read_cached(const OpenF1Service& service,
                                                     std::string_view address) {
  // No directory, an unreadable file, one that is too large and an empty one all come back as
  // absent, which sends the caller to the network.
  const auto path = cache_path(service, address);
  if (!path) return std::nullopt;
  auto bytes = read_file_bytes_at_most(*path, service.max_body_bytes);
  if (!bytes || bytes->empty()) return std::nullopt;
  return std::move(*bytes);
}

void store_cached(const OpenF1Service& service, std::string_view address,
                  std::span<const std::uint8_t> body) {
  const auto path = cache_path(service, address);
  if (!path) return;
  std::error_code ec;
  // The error code keeps a file system failure from throwing. It is not looked at, because a
  // missing directory shows up as a failed write just below.
  std::filesystem::create_directories(path->parent_path(), ec);
  // A cache that cannot be written only costs a later request.
  (void)write_file_atomic(*path, body);
}

// The service's answer, after the pause and the retries it asks for.
Result<std::vector<std::uint8_t>> request(const OpenF1Service& service, std::string_view address,
                                          const std::stop_token& stop) {
  // The pause spaces out successive fetches and can itself be stopped, in which case no request is
  // sent.
  if (!pause(service, kPauseBeforeRequest, stop)) return stopped_error();
  HttpRequest http;
  http.url = std::string(address);
  http.max_body_bytes = service.max_body_bytes;
  // A whole race of samples can take minutes on a slow link: only a stalled transfer ends.
  http.timeout_s = 0.0;
  // A transfer has no total limit but ends after 30 s of stalling.
  http.stall_timeout_s = 30.0;
  for (int attempt = 0;; ++attempt) {
    auto reply = https_get(http, stop);
    // Tested before the reply, so a transfer cut short by the stop is reported as stopped and not
    // as a network failure.
    if (stop.stop_requested()) return stopped_error();
    // A failure without any HTTP status ends the fetch at once; the retries below are for
    // statuses.
    if (!reply) return network_error(reply.error());
    if (reply->success()) return std::move(reply->body);
    // Too many requests (429) and server errors (5xx) may pass with time. Other failures, such as
    // 404, would come back the same and are returned immediately.
    const bool retryable = reply->status == 429 || reply->status >= 500;
    // attempt is 5 on the sixth reply, which is therefore the last one.
    if (!retryable || attempt >= kMaxRetries) return http_error(reply->status);
    const std::chrono::seconds wait = retry_wait(*reply, attempt);
    // The waits add up to half a minute: whoever shows the request says why nothing comes.
    if (service.on_retry_wait) service.on_retry_wait(retry_wait_text(reply->status, wait, attempt));
    const bool waited = pause(service, wait, stop);
    // The empty text clears the message. It is sent before the stop is examined, so a stopped wait
    // does not leave the notice on screen.
    if (service.on_retry_wait) service.on_retry_wait(std::string());
    if (!waited) return stopped_error();
  }
}

// A view of the same bytes without a copy: it is valid for as long as the vector behind it.
std::string_view as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Decodes inside the read callback, so an answer counts as accepted once it parses as a list of T.
// The callback may run twice, first on the cached body and then on the fresh one, and records is
// set by a successful decode alone.
template <class T>
Result<std::vector<T>> fetch_list(const OpenF1Service& service, const std::string& address,
                                  std::stop_token stop) {
  std::optional<std::vector<T>> records;
  auto fetched = openf1_fetch(
      service, address,
      [&](std::string_view body) -> Result<void> {
        auto decoded = decode_openf1_list<T>(body);
        if (!decoded) return std::move(decoded).take_error();
        records = std::move(*decoded);
        return Ok();
      },
      stop);
  if (!fetched) return std::move(fetched).take_error();
  // openf1_fetch succeeds solely when the callback did, so records holds a value here.
  return std::move(*records);
}

}  // namespace

OpenF1Service openf1_service(std::string_view api_base) {
  OpenF1Service s;
  // An empty base leaves the service's default in place.
  if (!api_base.empty()) s.api_base = std::string(api_base);
  s.cache_dir = openf1_cache_dir();
  return s;
}

std::optional<std::filesystem::path> openf1_cache_dir() {
  const auto profile = platform::user_profile_dir();
  // Without a profile directory the service simply works uncached.
  if (!profile) return std::nullopt;
  return *profile / ".vexoviewer" / "f1cache";
}

// The base is cut off and each remaining character other than an ASCII letter or digit becomes
// "_": "/laps?session_key=12&driver_number=4" after the base gives
// "_laps_session_key_12_driver_number_4.json".
std::string openf1_cache_file_name(std::string_view api_base, std::string_view address) {
  if (!api_base.empty() && address.starts_with(api_base)) address.remove_prefix(api_base.size());
  std::string name;
  for (std::size_t i = 0; i < address.size() && name.size() < kMaxCacheNameBytes;) {
    // Where char is signed, a byte above 0x7F would be negative and pass for ASCII without this
    // cast.
    const auto c = static_cast<unsigned char>(address[i]);
    if (c < 0x80) {
      name += ascii_alnum(c) ? static_cast<char>(c) : '_';
      ++i;
      continue;
    }
    // One "_" for a whole UTF-8 sequence: the lead byte and its continuation bytes.
    name += '_';
    // The lead byte is consumed before looking for continuation bytes, so the loop advances even
    // on malformed text.
    ++i;
    while (i < address.size() && (static_cast<unsigned char>(address[i]) & 0xC0) == 0x80) ++i;
  }
  return name + ".json";
}

// The cache file's name is made from the address, so changing the spelling or order of parameters
// in these builders leaves earlier files unused.
std::string openf1_meetings_address(std::string_view api_base, std::int64_t year) {
  return fmt::format("{}/meetings?year={}", api_base, query_value(year));
}
std::string openf1_sessions_address(std::string_view api_base, std::int64_t meeting_key) {
  return fmt::format("{}/sessions?meeting_key={}", api_base, query_value(meeting_key));
}
std::string openf1_drivers_address(std::string_view api_base, std::int64_t session_key) {
  return fmt::format("{}/drivers?session_key={}", api_base, query_value(session_key));
}
std::string openf1_car_data_address(std::string_view api_base, std::int64_t session_key,
                                    std::int64_t driver_number) {
  return per_driver_address(api_base, "car_data", session_key, driver_number);
}
std::string openf1_location_address(std::string_view api_base, std::int64_t session_key,
                                    std::int64_t driver_number) {
  return per_driver_address(api_base, "location", session_key, driver_number);
}
std::string openf1_laps_address(std::string_view api_base, std::int64_t session_key,
                                std::int64_t driver_number) {
  return per_driver_address(api_base, "laps", session_key, driver_number);
}

// Hands over the raw bytes and says where they came from. A fresh body is not stored, since
// nothing here has checked that it can be read; storing is left to openf1_fetch.
Result<OpenF1Body> openf1_get(const OpenF1Service& service, std::string_view address,
                              std::stop_token stop) {
  if (stop.stop_requested()) return stopped_error();
  if (auto cached = read_cached(service, address))
    return OpenF1Body{.bytes = std::move(*cached), .from_cache = true};
  auto body = request(service, address, stop);
  if (!body) return std::move(body).take_error();
  return OpenF1Body{.bytes = std::move(*body), .from_cache = false};
}

// Tries the cached body first, then the network, and calls read on each body it obtains. read must
// therefore cope with a second call after failing on the first.
Result<void> openf1_fetch(const OpenF1Service& service, std::string_view address,
                          json::FunctionRef<Result<void>(std::string_view body)> read,
                          std::stop_token stop) {
  // A stop already requested wins even over an answer that is in the cache.
  if (stop.stop_requested()) return stopped_error();
  // A stored answer that no longer reads is asked again rather than failing for good.
  if (const auto cached = read_cached(service, address); cached && read(as_text(*cached)))
    return Ok();
  auto body = request(service, address, stop);
  if (!body) return std::move(body).take_error();
  auto accepted = read(as_text(*body));
  // The reader's error goes back unchanged and the body is not stored, so an unreadable answer
  // cannot replace the cached file.
  if (!accepted) return accepted;
  store_cached(service, address, *body);
  return Ok();
}

// This and the two functions below fix the record type; the address must come from the matching
// builder, since it is not compared with the type.
Result<std::vector<Meeting>> fetch_openf1_meetings(const OpenF1Service& service,
                                                   const std::string& address,
                                                   std::stop_token stop) {
  return fetch_list<Meeting>(service, address, std::move(stop));
}
Result<std::vector<Session>> fetch_openf1_sessions(const OpenF1Service& service,
                                                   const std::string& address,
                                                   std::stop_token stop) {
  return fetch_list<Session>(service, address, std::move(stop));
}
Result<std::vector<Driver>> fetch_openf1_drivers(const OpenF1Service& service,
                                                 const std::string& address, std::stop_token stop) {
  return fetch_list<Driver>(service, address, std::move(stop));
}

}  // namespace vexo
