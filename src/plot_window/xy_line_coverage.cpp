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
                                                 const fw::plot::Transform& transform,
                                                 const ImRect& area, float width,
                                                 fw::plot::ColumnCoverage& coverage) {
  coverage.reset(area, width);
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

namespace {

// Whether two keys are of the same pairs mapped alike, whatever the view.
bool same_curve(const XyCurvePointsKey& a, const XyCurvePointsKey& b) {
  return a.x_data == b.x_data && a.x_size == b.x_size && a.x_version == b.x_version &&
         a.y_data == b.y_data && a.y_size == b.y_size && a.y_version == b.y_version &&
         a.mapping == b.mapping && a.markers == b.markers;
}

// The whole pixels every point moved by from the view `then` to `now`, over the screen
// rectangle `span` of `then`: none when the scale changed or the move is not whole pixels to
// within a thousandth of one, where the pixels streamed for `then` would not be those of `now`.
std::optional<ImVec2> whole_pixel_move(const fw::plot::Transform& then,
                                       const fw::plot::Transform& now, const ImRect& span) {
  constexpr double kTolerance = 1e-3;
  // Both maps are affine: a move alike at both ends of the span is alike all over it.
  const double x0 = then.plot_x(span.Min.x), x1 = then.plot_x(span.Max.x);
  const double y0 = then.plot_y(span.Min.y), y1 = then.plot_y(span.Max.y);
  const double ax = now.screen_x(x0) - then.screen_x(x0);
  const double bx = now.screen_x(x1) - then.screen_x(x1);
  const double ay = now.screen_y(y0) - then.screen_y(y0);
  const double by = now.screen_y(y1) - then.screen_y(y1);
  const double dx = std::round(ax), dy = std::round(ay);
  const bool whole = std::abs(ax - dx) < kTolerance && std::abs(bx - dx) < kTolerance &&
                     std::abs(ay - dy) < kTolerance && std::abs(by - dy) < kTolerance;
  if (!whole) return std::nullopt;
  return ImVec2(static_cast<float>(dx), static_cast<float>(dy));
}

// The plot grown by its size on every side, within what a coverage keeps.
ImRect streamed_rect(const ImRect& plot) {
  constexpr float kLargest = 16000.0f;
  const auto margin = [&](float side) {
    return std::clamp(std::min(side, (kLargest - side) * 0.5f), 0.0f, kLargest);
  };
  const float mx = margin(plot.GetWidth()), my = margin(plot.GetHeight());
  return ImRect(plot.Min.x - mx, plot.Min.y - my, plot.Max.x + mx, plot.Max.y + my);
}

bool holds(const ImRect& outer, const ImRect& inner) {
  return std::floor(inner.Min.x) >= outer.Min.x && std::floor(inner.Min.y) >= outer.Min.y &&
         std::ceil(inner.Max.x) <= outer.Max.x && std::ceil(inner.Max.y) <= outer.Max.y;
}

}  // namespace

void xy_update_covered_line(XyCoveredLine& line, const XyCurvePointsKey& key,
                            std::span<const double> x_series, std::span<const double> y_series,
                            XyValueRange range, XyBand band, const fw::plot::Transform& transform,
                            float width) {
  if (line.key == key && line.width == width) return;
  const ImRect& plot = transform.rect();
  if (line.streamed_key && line.width == width && same_curve(*line.streamed_key, key)) {
    const ImRect canvas = line.coverage.bounds();
    if (const auto move = whole_pixel_move(line.streamed, transform, canvas)) {
      const ImRect window(plot.Min - *move, plot.Max - *move);
      if (holds(canvas, window)) {
        line.coverage.runs(line.runs, window, *move);
        line.key = key;
        return;
      }
    }
  }
  line.extent = xy_line_coverage(x_series, y_series, range, band, transform, streamed_rect(plot),
                                 width, line.coverage);
  line.coverage.runs(line.runs, plot, ImVec2(0.0f, 0.0f));
  line.streamed = transform;
  line.streamed_key = key;
  line.key = key;
  line.width = width;
  ++line.streams;
}

}  // namespace vexo
