/*
 * Selects samples by display time or takes the whole series, then gathers extremes and running
 * sums over the finite values in one pass.
 */
#include "analysis/range_stats.h"

#include <algorithm>
#include <cmath>

#include "analysis/series_range.h"

namespace vexo {

std::optional<RangeStats> range_stats(std::span<const double> times, std::span<const double> values,
                                      double t0, double t1, double shift, bool whole_data) {
  const IndexRange range = whole_data ? IndexRange{0, std::min(times.size(), values.size())}
                                      : view_index_range(times, values, t0, t1, shift);
  RangeStats out;
  double sum = 0.0;
  double sum_abs = 0.0;
  double sum_sq = 0.0;
  for (std::size_t i = range.begin; i < range.end; ++i) {
    const double v = values[i];
    if (!std::isfinite(v)) continue;
    // The count test lets the first finite value replace the initial 0.0, and the strict
    // comparison keeps the earliest of equal minima.
    if (out.count == 0 || v < out.min) {
      out.min = v;
      out.min_time = times[i] + shift;
    }
    if (out.count == 0 || v > out.max) {
      out.max = v;
      out.max_time = times[i] + shift;
    }
    ++out.count;
    sum += v;
    sum_abs += std::abs(v);
    sum_sq += v * v;
  }
  if (out.count == 0) return std::nullopt;
  const double n = static_cast<double>(out.count);
  out.mean = sum / n;
  out.mean_abs = sum_abs / n;
  // Values 1 and 3 give 5 - 4 = 1. Rounding can leave a tiny negative difference, which the clamp
  // keeps from becoming NaN.
  out.std_dev = std::sqrt(std::max(sum_sq / n - out.mean * out.mean, 0.0));
  return out;
}

}  // namespace vexo
