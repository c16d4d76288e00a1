/*
 * Reduces series to the low and high bounds a y axis is scaled to. A range with nothing finite in
 * it is (+∞, −∞), so both_finite is the test that sends a caller to its fallback. The ranges
 * measured over a view feed the automatic ones, which open up flat results.
 */
#include "analysis/y_range.h"

#include <algorithm>
#include <cmath>

namespace vexo {
namespace {

bool both_finite(ValueRange r) {
  return std::isfinite(r.low) && std::isfinite(r.high);
}

// A flat line gets room around it rather than a zero-height axis.
ValueRange widened(ValueRange r) {
  if (r.low < r.high) return r;
  const double m = r.low;
  // A flat 100 gives p = 5 and an axis from 95 to 105; for a flat 2, 5 % is only 0.1, so the floor
  // of 0.5 applies and the axis runs from 1.5 to 2.5.
  const double p = std::max(std::abs(m) * 0.05, 0.5);
  return {m - p, m + p};
}

}  // namespace

SeriesSummary summarize_series(std::span<const double> values) {
  const ValueRange range = finite_range(values, {0, values.size()});
  double sum = 0.0;
  std::size_t count = 0;
  for (const double v : values) {
    if (!std::isfinite(v)) continue;
    sum += v;
    ++count;
  }
  SeriesSummary out;
  if (both_finite(range) && range.high > range.low) {
    out.full_min = range.low;
    out.full_max = range.high;
  } else if (both_finite(range)) {
    out.flat = range.low;
  }
  if (count > 0) out.mean = sum / static_cast<double>(count);
  return out;
}

ValueRange view_value_range(std::span<const double> times, std::span<const double> values,
                            double t0, double t1, double shift) {
  return finite_range(values, view_index_range(times, values, t0, t1, shift));
}

ValueRange view_value_range(const MinMaxPyramid& pyramid, std::span<const double> times,
                            std::span<const double> values, double t0, double t1, double shift) {
  const IndexRange range = view_index_range(times, values, t0, t1, shift);
  return extreme_values(values, pyramid_extremes(pyramid, values, range));
}

ValueRange auto_visible_range(ValueRange visible, ValueRange full) {
  if (!both_finite(visible)) return full;
  return widened(visible);
}

ValueRange shared_visible_range(std::span<const ValueRange> shown_visible,
                                std::span<const ValueRange> all_full) {
  ValueRange visible;
  for (const ValueRange& r : shown_visible) {
    // An empty range (+∞, −∞) is neutral here: min and max keep the other operand.
    visible.low = std::min(visible.low, r.low);
    visible.high = std::max(visible.high, r.high);
  }
  if (both_finite(visible)) return widened(visible);
  ValueRange full;
  for (const ValueRange& r : all_full) {
    full.low = std::min(full.low, r.low);
    full.high = std::max(full.high, r.high);
  }
  // A flat union of full ranges is not widened; it falls through to (0, 1).
  if (both_finite(full) && full.low < full.high) return full;
  return {0.0, 1.0};
}

}  // namespace vexo
