#pragma once
// The times at which a GPS track crosses line segments (gates, split lines), found for
// several lines in one pass over the track, in blocks on the worker pool.

#include <array>
#include <span>
#include <vector>

#include "data/lap.h"

namespace vexo {

// For each line, its crossing times in track order, both directions. Each line has its
// own local plane around its midpoint (metres east and north); a step P→Q crosses when the
// step and the line meet with both parameters in [0, 1], ends included, and is timed by
// linear interpolation along the step. Nearly parallel steps (|cross product| ≤ 1e-12 m²)
// never cross. No crossing with fewer than two samples or lists of unequal length.
std::vector<std::vector<double>> crossings_of_lines(std::span<const double> times,
                                                    std::span<const std::array<double, 2>> points,
                                                    std::span<const Seg> lines);

}  // namespace vexo
