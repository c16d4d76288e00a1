/*
 * Turns paired X and Y samples into plot points: a whole curve, one pair by index, or the sample
 * nearest the pointer; it also samples the fitted polynomial. Pairs with a non-finite value are
 * left out, and Y goes through xy_band_y each time, so that points, fit and hover agree on the
 * position.
 */
#include "plot_window/xy_graph_points.h"

#include <algorithm>
#include <cmath>

#include "analysis/poly_fit.h"

namespace vexo {

// Until a pair is left out, X stays a view of x_series and xs is untouched; the first gap copies
// the k values kept so far. X {1, 2, NaN, 4} with finite Y gives xs {1, 2, 4}. The result may
// point into the series and the buffers, so they must outlive it unchanged.
XyPointSpans xy_curve_points(std::span<const double> x_series, std::span<const double> y_series,
                             XyValueRange range, XyBand band, std::vector<double>& xs,
                             std::vector<double>& ys) {
  const std::size_t m = std::min(x_series.size(), y_series.size());
  ys.resize(m);
  std::size_t k = 0;
  bool own_x = false;  // a pair was left out: the X values no longer follow the series
  for (std::size_t i = 0; i < m; ++i) {
    const double x = x_series[i];
    const double y = y_series[i];
    if (!std::isfinite(x) || !std::isfinite(y)) {
      if (!own_x) {
        xs.resize(m);
        std::copy(x_series.begin(), x_series.begin() + static_cast<std::ptrdiff_t>(k), xs.begin());
        own_x = true;
      }
      continue;
    }
    if (own_x) xs[k] = x;
    ys[k++] = xy_band_y(y, range.lo, range.hi, band);
  }
  ys.resize(k);
  if (!own_x) return {x_series.first(k), ys};
  xs.resize(k);
  return {xs, ys};
}

void xy_fit_points(std::span<const double> coeffs, double u, double w, XyValueRange range,
                   XyBand band, std::span<fw::plot::Point, kXyFitPoints> out) {
  const double last = static_cast<double>(kXyFitPoints - 1);
  for (std::size_t k = 0; k < kXyFitPoints; ++k) {
    // Even steps from u at k = 0 to w at the last k.
    const double x = u + static_cast<double>(k) * (w - u) / last;
    out[k] = {x, xy_band_y(eval_polynomial(coeffs, x), range.lo, range.hi, band)};
  }
}

std::optional<fw::plot::Point> xy_pair_point(std::span<const double> x_series,
                                             std::span<const double> y_series, std::size_t index,
                                             XyValueRange range, XyBand band) {
  if (index >= x_series.size() || index >= y_series.size()) return std::nullopt;
  const double x = x_series[index];
  const double y = y_series[index];
  if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  return fw::plot::Point{x, xy_band_y(y, range.lo, range.hi, band)};
}

std::size_t xy_hover_stride(std::size_t pairs) {
  // Integer division: 150000 pairs give a stride of 2. The floor of 1 keeps the search loop
  // advancing below 60000 pairs.
  return std::max<std::size_t>(1, pairs / 60000);
}

std::optional<XyNearest> xy_nearest_sample(const XyHoverCurve& curve,
                                           const fw::plot::Transform& transform, ImVec2 pointer) {
  std::optional<std::size_t> best;
  double best_d2 = 0.0, best_x = 0.0, best_y = 0.0;
  const double px = pointer.x;
  const double py = pointer.y;
  const std::size_t m = std::min(curve.x_series.size(), curve.y_series.size());
  const std::size_t stride = xy_hover_stride(m);
  for (std::size_t i = 0; i < m; i += stride) {
    const double x = curve.x_series[i];
    const double y = curve.y_series[i];
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    const double sx = transform.screen_x(x);
    const double sy = transform.screen_y(xy_band_y(y, curve.range.lo, curve.range.hi, curve.band));
    const double d2 = (sx - px) * (sx - px) + (sy - py) * (sy - py);
    // Of equally near samples the first is kept; a distance that is not finite never wins.
    if (!std::isfinite(d2) || (best && d2 >= best_d2)) continue;
    best = i;
    best_d2 = d2;
    best_x = sx;
    best_y = sy;
  }
  if (!best) return std::nullopt;
  return XyNearest{*best, ImVec2(static_cast<float>(best_x), static_cast<float>(best_y)),
                   std::sqrt(best_d2)};
}

}  // namespace vexo
