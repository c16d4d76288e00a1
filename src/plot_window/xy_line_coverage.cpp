#include "plot_window/xy_line_coverage.h"

#include <algorithm>
#include <cmath>

namespace vexo {

bool xy_line_uses_coverage(std::size_t pairs, const ImRect& plot_rect) {
  constexpr double kPairsPerColumn = 16.0;
  const double columns = std::max(static_cast<double>(plot_rect.GetWidth()), 1.0);
  return static_cast<double>(pairs) > kPairsPerColumn * columns;
}

std::optional<fw::plot::Bounds> xy_line_coverage(std::span<const double> x_series,
                                                 std::span<const double> y_series,
                                                 XyValueRange range, XyBand band,
                                                 const fw::plot::Transform& transform, float width,
                                                 fw::plot::ColumnCoverage& coverage) {
  coverage.reset(transform.rect(), width);
  const std::size_t m = std::min(x_series.size(), y_series.size());
  // The band mapping and the screen transform as two affine maps, the division taken once
  // per curve (as the thinned points do).
  const double span = range.hi - range.lo > kXyEpsilon ? range.hi - range.lo : kXyEpsilon;
  const double band_scale = (band.hi - band.lo) / span;
  const double sx0 = transform.screen_x(0.0), sx1 = transform.screen_x(1.0) - sx0;
  const double sy0 = transform.screen_y(0.0), sy1 = transform.screen_y(1.0) - sy0;
  double x_lo = INFINITY, x_hi = -INFINITY, y_lo = INFINITY, y_hi = -INFINITY;
  for (std::size_t i = 0; i < m; ++i) {
    const double x = x_series[i];
    const double y = y_series[i];
    if (!std::isfinite(x) || !std::isfinite(y)) {
      coverage.end_line();
      continue;
    }
    const double by = band.lo + band_scale * (y - range.lo);
    x_lo = std::min(x_lo, x);
    x_hi = std::max(x_hi, x);
    y_lo = std::min(y_lo, by);
    y_hi = std::max(y_hi, by);
    coverage.add(sx0 + sx1 * x, sy0 + sy1 * by);
  }
  coverage.end_line();
  if (!(x_lo <= x_hi)) return std::nullopt;
  return fw::plot::Bounds{{x_lo, x_hi}, {y_lo, y_hi}};
}

}  // namespace vexo
