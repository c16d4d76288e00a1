#pragma once
// The map's corner overlay: the corners of a reference lap drawn on its fixes, each with the
// minimum speed and the time of every compared lap through it.

#include <array>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/corners.h"
#include "data/corner_config.h"
#include "data/dataset.h"

namespace vexo {

// One lap of the overlay; the first one given is the reference. The dataset is not owned
// and must outlive the call; a lap without one has no path.
struct LabelledLap {
  std::string label;
  const Dataset* dataset = nullptr;
  double start = 0.0;  // s
  double end = 0.0;    // s
};

// One lap through one corner; both NaN when that lap has no GPS path.
struct LapCornerSpeed {
  std::string label;
  double v_min_kmh = std::numeric_limits<double>::quiet_NaN();
  double duration_s = std::numeric_limits<double>::quiet_NaN();
  bool operator==(const LapCornerSpeed&) const = default;
};

struct CornerWithSpeeds {
  std::vector<std::array<double, 2>> polyline;  // [latitude, longitude] from entry to exit
  std::vector<LapCornerSpeed> laps;             // one per lap given, in order
  Corner corner;                                // as found on the reference lap
  double apex_lat = std::numeric_limits<double>::quiet_NaN();
  double apex_lon = std::numeric_limits<double>::quiet_NaN();
};

// The corner positions are applied to every lap as distances from its own path start.
// Empty without laps, without a reference path or without a corner.
std::vector<CornerWithSpeeds> map_corners_with_speeds(std::span<const LabelledLap> laps,
                                               std::string_view lat_name, std::string_view lng_name,
                                               const CornerConfig& config);

}  // namespace vexo
