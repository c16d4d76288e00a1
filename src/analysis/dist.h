#pragma once
// Reading values off sorted sampled curves, and the time-to-distance table that puts a lap on
// a distance axis and lines laps up by distance.

#include <optional>
#include <span>
#include <vector>

#include "data/dataset.h"

namespace vexo {

// Linear interpolation over the first min(|xs|, |ys|) points, xs ascending; clamped to the
// end ordinates (never extrapolated), the left ordinate on a repeated abscissa, and the
// query itself when there is no point. O(log n), no allocation.
double interpolate_sorted(std::span<const double> xs, std::span<const double> ys, double x);

// Seconds and metres since the window start, both starting at 0 and strictly increasing.
struct TimeDistanceTable {
  std::vector<double> times;
  std::vector<double> dists;
  bool operator==(const TimeDistanceTable&) const = default;
};

// The table of the window [start, end] from the session's channel named exactly `distance`
// (a prefixed "source:distance" does not count). Absent when there is no such channel, when
// it is not paired one to one with a time base of two or more samples, or when no sample
// strictly inside the window moves forward in both time and distance.
std::optional<TimeDistanceTable> lap_time_distance_pairs(const Dataset& dataset, double start,
                                                         double end);

}  // namespace vexo
