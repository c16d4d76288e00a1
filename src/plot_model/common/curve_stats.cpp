/*
 * Computes a curve's statistics in two ways. One resolves a plotted curve to its series, lets
 * range_stats do the arithmetic and adds the label and colour. The other makes a single pass over
 * bare time and value spans, with no curve or session.
 */
#include "plot_model/common/curve_stats.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/range_stats.h"
#include "analysis/series_range.h"
#include "plot_model/common/curve_display.h"

namespace vexo {

std::optional<CurveRangeStats> curve_range_stats(const Dataset& session, const PlotCurve& curve,
                                                 double t0, double t1, bool whole_data) {
  const CurveSeries series = curve_series(curve, session);
  // Passing shift_x lets t0 and t1 be display times while series.times stays unshifted.
  const auto stats = range_stats(series.times, series.values, t0, t1, curve.shift_x, whole_data);
  if (!stats) return std::nullopt;
  CurveRangeStats out;
  out.label = curve_label(session, curve);
  out.min = stats->min;
  out.min_time = stats->min_time;
  out.max = stats->max;
  out.max_time = stats->max_time;
  out.mean = stats->mean;
  out.mean_abs = stats->mean_abs;
  out.std_dev = stats->std_dev;
  out.count = stats->count;
  out.color = curve.color;
  return out;
}

LapCurveStats lap_curve_stats(std::span<const double> times, std::span<const double> values,
                              double start, double end) {
  // Both ends of the lap belong to it: the same index range as a view of [start, end].
  const IndexRange range = view_index_range(times, values, start, end, 0.0);
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  LapCurveStats out{kNaN, kNaN, kNaN, 0};
  double sum = 0.0;
  for (std::size_t i = range.begin; i < range.end; ++i) {
    const double v = values[i];
    // A single NaN or infinity would spoil the sum: 2, NaN, 4 gives count 2 and mean 3.
    if (!std::isfinite(v)) continue;
    // Comparisons with the initial NaN are false, so the count test lets the first finite value
    // in.
    if (out.count == 0 || v < out.min) out.min = v;
    if (out.count == 0 || v > out.max) out.max = v;
    sum += v;
    ++out.count;
  }
  if (out.count > 0) out.mean = sum / static_cast<double>(out.count);
  return out;
}

}  // namespace vexo
