/*
 * Builds the elevation request addresses and fetches one of them, repeating the request while the
 * service is overloaded. Each reply either goes to the JSON reader, ends in a translated error, or
 * leads to a wait and another try. The stop token is passed to both the request and the wait, and
 * a stop during either gives the same error.
 */
#include "map_model/elevation_service.h"

#include <fmt/format.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "i18n/i18n.h"
#include "map_model/elevation_answer.h"
#include "net/https_client.h"
#include "net/retry_after.h"

namespace vexo {

namespace {

// Retries after the first request, so at most six requests go out.
constexpr int kElevationMaxRetries = 5;
constexpr std::uint64_t kElevationMaxWaitSeconds = 60;

// The pattern is picked by language at run time, hence fmt::runtime; both translations must keep
// their single placeholder.
Error elevation_network_error(std::string_view why) {
  return Err(fmt::format(fmt::runtime(translate("Réseau : {}", "Network: {}")), why));
}

Error elevation_refusal(long status) {
  return Err(fmt::format(
      fmt::runtime(translate("API élévation : HTTP {} (limite de débit ? réessayez plus tard)",
                             "Elevation API: HTTP {} (rate limit? try again later)")),
      status));
}

Error elevation_unreadable(std::string_view why) {
  return Err(fmt::format(
      fmt::runtime(translate("Réponse illisible : {}", "Unreadable response: {}")), why));
}

bool sleep_on_clock(std::chrono::milliseconds duration, std::stop_token stop) {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  // The predicate stays false, so a spurious wake-up does not end the wait; only the full duration
  // or a stop does. The mutex guards no data, the wait just needs a lock.
  wake.wait_for(lock, stop, duration, [] { return false; });
  return !stop.stop_requested();
}

// A readable Retry-After wins, held to 1…60 seconds: 0 becomes 1 and 120 becomes 60. Otherwise the
// wait doubles with the attempt, counted from 0: 1, 2, 4, 8, then 16 seconds before the last
// retry.
std::chrono::seconds elevation_retry_wait(const HttpReply& reply, int attempt) {
  if (const auto header = reply.header("retry-after")) {
    if (const auto seconds = retry_after_seconds(*header)) {
      return std::chrono::seconds(static_cast<std::int64_t>(
          std::clamp<std::uint64_t>(*seconds, 1, kElevationMaxWaitSeconds)));
    }
  }
  const std::uint64_t doubling = std::uint64_t{1} << attempt;
  return std::chrono::seconds(
      static_cast<std::int64_t>(std::min(doubling, kElevationMaxWaitSeconds)));
}

Result<std::vector<double>> read_answer(std::string_view body, bool topo) {
  if (!topo) {
    auto heights = read_open_meteo_answer(body);
    if (!heights) return elevation_unreadable(heights.error());
    return std::move(*heights);
  }
  auto answer = read_topo_answer(body);
  if (!answer) return elevation_unreadable(answer.error());
  // The service's own word: "OK" exactly, any other spelling is a failure it reports.
  if (answer->status && *answer->status != "OK") {
    return Err(fmt::format(fmt::runtime(translate("API élévation : {}", "Elevation API: {}")),
                           *answer->status));
  }
  return std::move(answer->heights);
}

std::string joined(std::span<const std::string> texts) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ',';
    out += texts[i];
  }
  return out;
}

}  // namespace

Error elevation_stopped_error() {
  return elevation_network_error(translate("interrompu", "stopped"));
}

ElevationService elevation_service(std::string_view open_meteo_api_base,
                                   std::string_view opentopodata_api_base) {
  ElevationService s;
  // An empty base leaves the default that ElevationService starts with.
  if (!open_meteo_api_base.empty()) s.open_meteo_api_base = std::string(open_meteo_api_base);
  if (!opentopodata_api_base.empty()) s.opentopodata_api_base = std::string(opentopodata_api_base);
  return s;
}

bool elevation_wait(const ElevationService& service, std::chrono::milliseconds duration,
                    const std::stop_token& stop) {
  if (stop.stop_requested()) return false;
  // The stop is checked again after a supplied sleep, which may report a full wait although a stop
  // came meanwhile.
  if (service.sleep) return service.sleep(duration, stop) && !stop.stop_requested();
  return sleep_on_clock(duration, stop);
}

std::string elevation_request_url(const ElevationService& service, ElevationSource source,
                                  std::span<const std::string> lats,
                                  std::span<const std::string> lons) {
  // The two services order coordinates differently. For points (45.1, 5.1) and (45.2, 5.2) this
  // one takes latitude=45.1,45.2&longitude=5.1,5.2, the other locations=45.1,5.1%7C45.2,5.2, where
  // %7C is the encoded bar between points.
  if (!elevation_source_is_topo(source)) {
    return service.open_meteo_api_base + "/v1/elevation?latitude=" + joined(lats) +
           "&longitude=" + joined(lons);
  }
  std::string url = service.opentopodata_api_base + "/v1/" +
                    (source == ElevationSource::Srtm30m ? "srtm30m" : "eudem25m") + "?locations=";
  // Points are pairs here, so a surplus latitude or longitude is left out.
  const std::size_t n = std::min(lats.size(), lons.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) url += "%7C";
    url += lats[i];
    url += ',';
    url += lons[i];
  }
  url += "&interpolation=bilinear";
  return url;
}

Result<std::vector<double>> get_with_retry_after(const ElevationService& service,
                                                 const std::string& url, bool topo,
                                                 std::stop_token stop) {
  HttpRequest http;
  http.url = url;
  http.max_body_bytes = kElevationMaxBodyBytes;
  for (int attempt = 0;; ++attempt) {
    auto reply = https_get(http, stop);
    // Checked before the reply's own error, so a request cut short by a stop is reported as
    // stopped and not as a network failure.
    if (stop.stop_requested()) return elevation_stopped_error();
    // A failed transfer ends the call at once; only HTTP statuses are retried.
    if (!reply) return elevation_network_error(reply.error());
    if (reply->success()) {
      // The view borrows the reply's bytes, so it must be parsed before this pass of the loop
      // ends.
      const std::string_view body(reinterpret_cast<const char*>(reply->body.data()),
                                  reply->body.size());
      return read_answer(body, topo);
    }
    // 429 and the 5xx statuses may clear with time. Others, such as 404, are refused without a
    // retry.
    const bool retryable = reply->status == 429 || reply->status >= 500;
    if (!retryable || attempt >= kElevationMaxRetries) return elevation_refusal(reply->status);
    if (!elevation_wait(service, elevation_retry_wait(*reply, attempt), stop)) {
      return elevation_stopped_error();
    }
  }
}

}  // namespace vexo
