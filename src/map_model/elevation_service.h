#pragma once
// The requests to the elevation services, shared by the track's altitude and the height
// grid: the address for a list of points, and the blocking GET with its retries that gives
// one height per point. Worker threads only; nothing is kept between calls.
//
// Every wait (the callers' pauses between batches, the retry waits) goes through the
// service's sleeper and ends early on the job's stop, which the HTTP call also gets: a job
// dropped mid-run returns at once. Error texts are ready for the user, in the language in
// force when they happen, and never hold the address or anything of a body.

#include <chrono>
#include <cstddef>
#include <functional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "map_model/elevation_source.h"

namespace vexo {

// Scheme and host of the services, without a trailing slash: the defaults of the
// preferences' "open_meteo_api_base" and "opentopodata_api_base".
inline constexpr std::string_view kOpenMeteoDefaultApiBase = "https://api.open-meteo.com";
inline constexpr std::string_view kOpenTopoDataDefaultApiBase = "https://api.opentopodata.org";

// A hundred heights take a few kilobytes; anything near this is not an answer.
inline constexpr std::size_t kElevationMaxBodyBytes = std::size_t{1} << 20;

// Waits for the given time unless the stop comes first; false when stopped.
using ElevationSleep = std::function<bool(std::chrono::milliseconds, std::stop_token)>;

struct ElevationService {
  std::string open_meteo_api_base = std::string(kOpenMeteoDefaultApiBase);
  std::string opentopodata_api_base = std::string(kOpenTopoDataDefaultApiBase);
  ElevationSleep sleep;  // empty: the real clock (tests record the waits instead)
};

// The service at the given addresses (each one's default when empty).
ElevationService elevation_service(std::string_view open_meteo_api_base,
                                   std::string_view opentopodata_api_base);

// Waits through the service's sleeper; false when the stop was requested.
bool elevation_wait(const ElevationService& service, std::chrono::milliseconds duration,
                    const std::stop_token& stop);

// The text of a run ended by its job's stop (never shown: the job was dropped).
Error elevation_stopped_error();

// The request address for the points given as already formatted coordinate texts (digits,
// "-" and "." only, so nothing is encoded). OpenTopoData takes one pair per point, as many as
// the shorter list holds.
std::string elevation_request_url(const ElevationService& service, ElevationSource source,
                                  std::span<const std::string> lats,
                                  std::span<const std::string> lons);

// One height per point in request order (NaN where OpenTopoData had none), or an error text.
// A 429 or a 5xx is asked again up to five times, after the seconds of its "retry-after"
// (1 to 60) or else 1, 2, 4, 8, 16 s. `topo` reads the OpenTopoData answer, whose status must
// be exactly "OK" when given. The count of heights is the caller's to check.
Result<std::vector<double>> get_with_retry_after(const ElevationService& service,
                                                 const std::string& url, bool topo,
                                                 std::stop_token stop = {});

}  // namespace vexo
