/*
 * Turns a view in display time into sample indices by bisection, and finds the finite extremes
 * within such a range.
 */
#include "analysis/series_range.h"

#include <algorithm>
#include <cmath>

namespace vexo {

IndexRange view_index_range(std::span<const double> times, std::span<const double> values,
                            double t0, double t1, double shift) {
  const auto first = times.begin();
  const auto last = first + static_cast<std::ptrdiff_t>(std::min(times.size(), values.size()));
  // Times 0, 1, 2, 3 with shift 10 and view [11, 12] give [1, 3).
  const auto lo = static_cast<std::size_t>(std::lower_bound(first, last, t0 - shift) - first);
  const auto hi = static_cast<std::size_t>(std::upper_bound(first, last, t1 - shift) - first);
  // With t1 below t0, hi can fall below lo; raising it gives an empty range and keeps size() from
  // wrapping.
  return {lo, std::max(hi, lo)};
}

IndexRange padded_view_index_range(std::span<const double> times, std::span<const double> values,
                                   double t0, double t1, double shift) {
  const std::size_t n = std::min(times.size(), values.size());
  const IndexRange view = view_index_range(times, values, t0, t1, shift);
  // The indices are unsigned, so begin is tested before one is subtracted.
  return {view.begin > 0 ? view.begin - 1 : 0, std::min(view.end + 1, n)};
}

ValueRange finite_range(std::span<const double> values, IndexRange range) {
  ValueRange out;
  for (std::size_t i = range.begin; i < range.end; ++i) {
    const double v = values[i];
    if (!std::isfinite(v)) continue;
    if (v < out.low) out.low = v;
    if (v > out.high) out.high = v;
  }
  return out;
}

}  // namespace vexo
