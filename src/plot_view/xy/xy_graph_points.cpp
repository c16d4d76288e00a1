#include "plot_view/xy/xy_graph_points.h"

#include <algorithm>
#include <cmath>

#include "analysis/poly_fit.h"

namespace vexo {

namespace {

void grow_to(std::vector<double>& v, std::size_t n) {
  if (v.size() < n) v.resize(n);
}

// The pixel bits of a plot rectangle, or none when it is too large to keep them (a rectangle
// ImGui would never show whole).
struct PixelCells {
  std::uint64_t* bits = nullptr;
  double left = 0.0, top = 0.0;
  std::size_t cols = 0, rows = 0;

  PixelCells(const ImRect& r, std::vector<std::uint64_t>* store) {
    constexpr double kMaxSide = 16384.0;
    const double w = std::floor(r.GetWidth()) + 1.0, h = std::floor(r.GetHeight()) + 1.0;
    if (!store || !(w > 0.0 && w <= kMaxSide && h > 0.0 && h <= kMaxSide)) return;
    left = r.Min.x;
    top = r.Min.y;
    cols = static_cast<std::size_t>(w);
    rows = static_cast<std::size_t>(h);
    // One word more, written by the pairs outside the rectangle and never read.
    store->assign((cols * rows + 63) / 64 + 1, 0);
    bits = store->data();
  }
  // True the first time a point of the rectangle's pixel is seen; true outside it.
  bool first_in_pixel(double sx, double sy) {
    if (!bits) return true;
    const double cx = sx - left, cy = sy - top;
    if (!(cx >= 0.0 && cy >= 0.0 && cx < static_cast<double>(cols) &&
          cy < static_cast<double>(rows)))
      return true;
    const std::size_t bit = static_cast<std::size_t>(cy) * cols + static_cast<std::size_t>(cx);
    std::uint64_t& word = bits[bit / 64];
    const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
    if (word & mask) return false;
    word |= mask;
    return true;
  }
};

// The band mapping and the screen transform as two affine maps, with the division taken
// once per curve rather than once per pair (the values differ from xy_band_y's by an ulp).
struct XyFoldMap {
  double range_lo = 0.0, band_lo = 0.0, band_scale = 1.0;
  double sx0 = 0.0, sx1 = 1.0, sy0 = 0.0, sy1 = 1.0;

  XyFoldMap(const fw::plot::Transform& t, XyValueRange range, XyBand band)
      : range_lo(range.lo), band_lo(band.lo) {
    const double span = range.hi - range.lo > kXyEpsilon ? range.hi - range.lo : kXyEpsilon;
    band_scale = (band.hi - band.lo) / span;
    sx0 = t.screen_x(0.0);
    sx1 = t.screen_x(1.0) - sx0;
    sy0 = t.screen_y(0.0);
    sy1 = t.screen_y(1.0) - sy0;
  }
};

// The pixel a screen coordinate falls in, counted from the rectangle's neighbourhood: a
// conversion rather than std::floor, which is a library call on the baseline instruction set.
// Far coordinates are clamped first so that the conversion stays defined.
std::int64_t pixel_of(double screen) {
  constexpr double kFar = 1e12;
  return static_cast<std::int64_t>(std::clamp(screen, -kFar, kFar) + kFar);
}

// The markers' fold: the first usable pair of every pixel of the rectangle, and every pair
// outside it. Without branches on the pixels: dense rippling pairs land in a new pixel or an
// old one at random, which no predictor follows.
std::size_t folded_markers(std::span<const double> x_series, std::span<const double> y_series,
                           std::size_t m, const XyFoldMap& map, PixelCells& cells, double* xs,
                           double* ys) {
  const double cols = static_cast<double>(cells.cols), rows = static_cast<double>(cells.rows);
  const std::size_t spare_bit = (cells.cols * cells.rows + 63) / 64 * 64;
  std::uint64_t* bits = cells.bits;
  std::size_t k = 0;
  for (std::size_t i = 0; i < m; ++i) {
    const double x = x_series[i];
    const double y = y_series[i];
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    const double by = map.band_lo + map.band_scale * (y - map.range_lo);
    const double cx = map.sx0 + map.sx1 * x - cells.left;
    const double cy = map.sy0 + map.sy1 * by - cells.top;
    const bool inside = cx >= 0.0 && cy >= 0.0 && cx < cols && cy < rows;
    const std::size_t bit =
        inside ? static_cast<std::size_t>(cy) * cells.cols + static_cast<std::size_t>(cx)
               : spare_bit;
    std::uint64_t& word = bits[bit / 64];
    const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
    const bool fresh = !inside || (word & mask) == 0;
    word |= mask;
    xs[k] = x;
    ys[k] = by;
    k += fresh ? 1 : 0;
  }
  return k;
}

XyPointSpans folded_points(std::span<const double> x_series, std::span<const double> y_series,
                           std::size_t m, XyValueRange range, XyBand band, std::vector<double>& xs,
                           std::vector<double>& ys, const XyScreenFold& fold) {
  grow_to(xs, m);
  const fw::plot::Transform& t = fold.transform;
  const XyFoldMap map(t, range, band);
  const double band_scale = map.band_scale;
  const double sx0 = map.sx0, sx1 = map.sx1, sy0 = map.sy0, sy1 = map.sy1;
  PixelCells cells(t.rect(), fold.markers ? fold.cells : nullptr);
  if (cells.bits) {
    const std::size_t k = folded_markers(x_series, y_series, m, map, cells, xs.data(), ys.data());
    return {std::span<const double>(xs).first(k), std::span<const double>(ys).first(k)};
  }
  std::int64_t last_px = 0, last_py = 0;
  double tail_x = 0.0, tail_y = 0.0;
  bool tail_dropped = false;
  std::size_t k = 0;
  for (std::size_t i = 0; i < m; ++i) {
    const double x = x_series[i];
    const double y = y_series[i];
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    const double by = band.lo + band_scale * (y - range.lo);
    const double sx = sx0 + sx1 * x, sy = sy0 + sy1 * by;
    bool keep = false;
    if (fold.markers) {
      keep = cells.first_in_pixel(sx, sy);
    } else {
      const std::int64_t px = pixel_of(sx), py = pixel_of(sy);
      keep = px != last_px || py != last_py || k == 0;
      last_px = px;
      last_py = py;
    }
    tail_dropped = !keep;
    tail_x = x;
    tail_y = by;
    if (!keep) continue;
    xs[k] = x;
    ys[k++] = by;
  }
  // The line ends where its last pair is, even inside the pixel of the pair before.
  if (tail_dropped && !fold.markers) {
    xs[k] = tail_x;
    ys[k++] = tail_y;
  }
  return {std::span<const double>(xs).first(k), std::span<const double>(ys).first(k)};
}

}  // namespace

XyPointSpans xy_curve_points(std::span<const double> x_series, std::span<const double> y_series,
                             XyValueRange range, XyBand band, std::vector<double>& xs,
                             std::vector<double>& ys, const XyScreenFold* fold) {
  const std::size_t m = std::min(x_series.size(), y_series.size());
  grow_to(ys, m);
  if (fold) return folded_points(x_series, y_series, m, range, band, xs, ys, *fold);
  std::size_t k = 0;
  bool own_x = false;  // a pair was left out: the X values no longer follow the series
  for (std::size_t i = 0; i < m; ++i) {
    const double x = x_series[i];
    const double y = y_series[i];
    if (!std::isfinite(x) || !std::isfinite(y)) {
      if (!own_x) {
        grow_to(xs, m);
        std::copy(x_series.begin(), x_series.begin() + static_cast<std::ptrdiff_t>(k), xs.begin());
        own_x = true;
      }
      continue;
    }
    if (own_x) xs[k] = x;
    ys[k++] = xy_band_y(y, range.lo, range.hi, band);
  }
  const std::span<const double> y_out = std::span<const double>(ys).first(k);
  if (!own_x) return {x_series.first(k), y_out};
  return {std::span<const double>(xs).first(k), y_out};
}

void xy_fit_points(std::span<const double> coeffs, double u, double w, XyValueRange range,
                   XyBand band, std::span<fw::plot::Point, kXyFitPoints> out) {
  const double last = static_cast<double>(kXyFitPoints - 1);
  for (std::size_t k = 0; k < kXyFitPoints; ++k) {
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
    if (!std::isfinite(x)) continue;
    const double sx = transform.screen_x(x);
    // The rounded sum of two squares is never below either: a pair farther along X alone than
    // the best so far loses whatever its Y, which then need not be read nor mapped.
    const double dx2 = (sx - px) * (sx - px);
    if (best && dx2 >= best_d2) continue;
    const double y = curve.y_series[i];
    if (!std::isfinite(y)) continue;
    const double sy = transform.screen_y(xy_band_y(y, curve.range.lo, curve.range.hi, curve.band));
    const double d2 = dx2 + (sy - py) * (sy - py);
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
