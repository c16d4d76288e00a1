#pragma once
// The ground height under every position fix of a track. Fixes are merged on the source's
// grid (so laps over the same line ask for the same points), the grid nodes are asked in
// batches of 100, and each cell's height is pinned to the middle of each stay in it, the
// heights in between linear in time. Blocking: worker threads only.

#include <cstdint>
#include <functional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "base/result.h"
#include "map_model/elevation_service.h"
#include "map_model/elevation_source.h"

namespace vexo {

// Copied from the session when the job starts; every list is per sample of the latitude
// channel, on its own time base.
struct TrackElevationInput {
  ElevationSource source = ElevationSource::OpenMeteo;
  std::vector<double> times;
  std::vector<double> lats;
  std::vector<double> lons;
  std::vector<std::uint8_t> valid;  // 0: the fix is flagged invalid
};

// A grid node: round(coordinate / step), halves away from zero, saturating at the 32-bit
// range.
struct ElevationCell {
  std::int32_t lat = 0;
  std::int32_t lon = 0;
  bool operator==(const ElevationCell&) const = default;
};

ElevationCell elevation_cell(double lat, double lon, double step);
std::int32_t elevation_cell_index(double coordinate, double step);

// The heights of one batch of points, given as 5-decimal texts, in their order.
using ElevationAsk = std::function<Result<std::vector<double>>(std::span<const std::string> lats,
                                                               std::span<const std::string> lons)>;
// The pause before a batch but the first; false ends the run (a stop).
using ElevationPause = std::function<bool()>;

// One height per latitude sample (NaN where none), or the first error text: a failed batch
// loses the whole run.
Result<std::vector<double>> track_elevation(const TrackElevationInput& input,
                                            const ElevationAsk& ask, const ElevationPause& pause);

// The same through the service chosen in the input, waiting on `stop`.
Result<std::vector<double>> fetch_track_elevation(const ElevationService& service,
                                                  const TrackElevationInput& input,
                                                  std::stop_token stop = {});

}  // namespace vexo
