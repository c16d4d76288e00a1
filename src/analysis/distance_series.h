#pragma once
// Distance travelled since the first sample, in metres: the speed channel integrated, or
// else the great-circle steps of the best GPS track summed.

#include <optional>
#include <vector>

#include "data/dataset.h"

namespace vexo {

struct DistanceSeries {
  std::vector<double> time;      // seconds
  std::vector<double> distance;  // metres, 0 at the first sample
};

// From "gps_speed_kmh", else "speed" (km/h, calibrated, found with `find_channel`); else
// from the best latitude/longitude pair. None when the session has neither. No sample is
// filtered: a NaN value makes that distance and every later one NaN.
std::optional<DistanceSeries> compute_distance_series(const Dataset& ds);

}  // namespace vexo
