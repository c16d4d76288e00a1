#pragma once
// The times at which a session's GPS track crosses line segments, read straight off the
// position channels: the same crossings as `crossings_of_lines` on the extracted track, to
// the bit, without writing the track out.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "data/dataset.h"
#include "data/lap.h"
#include "data/lap_config.h"

namespace vexo {

// For each line, its crossing times in track order, both directions. The steps are those
// between consecutive fixes that `extract_track` keeps, so a step spans the samples dropped
// between its ends.
std::vector<std::vector<double>> track_crossings(const Dataset& ds, std::size_t lat,
                                                 std::size_t lng, std::optional<std::size_t> valid,
                                                 std::span<const Seg> lines);

// The same on the position channels named exactly so, with the "gps_valid" flag when the
// session has one, as `gps_track_points` reads them; no crossing when either is missing.
std::vector<std::vector<double>> track_crossings(const Dataset& ds, std::string_view lat_name,
                                                 std::string_view lng_name,
                                                 std::span<const Seg> lines);

// The crossings a lap recomputation reads: the gate's (empty without a gate) and each split
// line's in the order of the lines, all from one pass over the position channels.
struct LapCrossings {
  std::vector<double> gate;
  std::vector<std::vector<double>> splits;
};

LapCrossings lap_crossings(const Dataset& ds, const std::optional<GateConfig>& gate,
                           std::span<const Seg> splits, std::string_view lat_name,
                           std::string_view lng_name);

}  // namespace vexo
