/*
 * Reads values off sorted curves by linear interpolation, and uses the same reading to cut a
 * window out of the distance channel. The table opens with a zero row at the window start, takes
 * the inside samples relative to it, and closes with an interpolated row if that still advances.
 */
#include "analysis/dist.h"

#include <algorithm>
#include <cmath>

namespace vexo {

double interpolate_sorted(std::span<const double> xs, std::span<const double> ys, double x) {
  const std::size_t n = std::min(xs.size(), ys.size());
  if (n == 0) return x;
  if (x <= xs[0]) return ys[0];
  if (x >= xs[n - 1]) return ys[n - 1];
  // Only a NaN query gets here with a single point; it has no bracket to land in.
  if (n == 1) return ys[0];
  const auto first = xs.begin();
  // Counts the abscissas not above x: for xs = {0, 10, 20} and x = 10 that is 2, so the bracket is
  // 10 to 20. A NaN query counts 0, which the clamp below lifts to 1.
  const std::size_t i =
      static_cast<std::size_t>(std::partition_point(first, first + static_cast<std::ptrdiff_t>(n),
                                                    [x](double v) { return v <= x; }) -
                               first);
  const std::size_t hi = std::clamp<std::size_t>(i, 1, n - 1);
  const std::size_t lo = hi - 1;
  // Guards the division: a NaN query uses the first two points, whose abscissas may be equal.
  if (xs[hi] > xs[lo]) return (x - xs[lo]) * (ys[hi] - ys[lo]) / (xs[hi] - xs[lo]) + ys[lo];
  return ys[lo];
}

std::optional<TimeDistanceTable> lap_time_distance_pairs(const Dataset& dataset, double start,
                                                         double end) {
  const auto index = find_channel_exact(dataset, "distance");
  if (!index) return std::nullopt;
  const Channel& channel = dataset.channels[*index];
  const std::span<const double> times = effective_time(dataset, channel);
  const std::span<const double> values = channel.values;
  if (times.size() < 2 || values.size() != times.size()) return std::nullopt;

  const double d0 = interpolate_sorted(times, values, start);
  TimeDistanceTable table{{0.0}, {0.0}};
  // These bounds leave out samples exactly at start or end. With end before start, `first` may lie
  // past `stop`, hence the < in the loop.
  const auto first = std::upper_bound(times.begin(), times.end(), start);
  const auto stop = std::lower_bound(times.begin(), times.end(), end);
  for (auto it = first; it < stop; ++it) {
    const double g = *it - start;
    const double f = values[static_cast<std::size_t>(it - times.begin())] - d0;
    if (!std::isfinite(g) || !std::isfinite(f)) continue;
    // Standing still or a distance that steps back adds nothing: both columns stay strictly
    // increasing, which the callers' lookups in either direction rely on.
    if (g > table.times.back() && f > table.dists.back()) {
      table.times.push_back(g);
      table.dists.push_back(f);
    }
  }
  // Tested before the end row is tried, since that row cannot make a table on its own.
  if (table.times.size() == 1) return std::nullopt;

  const double d1 = interpolate_sorted(times, values, end) - d0;
  if (end - start > table.times.back() && d1 > table.dists.back()) {
    table.times.push_back(end - start);
    table.dists.push_back(d1);
  }
  return table;
}

}  // namespace vexo
