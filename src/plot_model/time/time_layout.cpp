/*
 * Divides the plot height into areas, places each curve in a band of its area and scales values
 * into that band. area_fractions feeds curve_bands, and band_value joins a band with the matching
 * entry of curve_value_ranges; both lists follow the order of window.curves, so one index serves
 * both. Heights are relative weights, and only their share of the sum matters. When a shared
 * layout has a single area there are no bands, and unbanded_y_bounds gives the y range instead.
 */
#include "plot_model/time/time_layout.h"

#include <algorithm>
#include <cmath>

#include "plot_model/common/fitted_range.h"
#include "plot_model/time/curve_decimation.h"

namespace vexo {
namespace {

constexpr double kLayoutEps = 2.220446049250313e-16;

// Negative, tiny and non-finite heights all count as 0.05, so the total of a non-empty list is
// above zero and can be divided by.
double weight(float h) {
  return std::isfinite(h) ? std::max(static_cast<double>(h), 0.05) : 0.05;
}

template <class T>
bool holds(const YLayout& l) {
  return std::holds_alternative<T>(l);
}

}  // namespace

void normalize_area_heights(std::vector<float>& heights) {
  if (heights.empty()) heights.push_back(1.0f);
  if (heights.size() > kMaxTimeAreas) heights.resize(kMaxTimeAreas);
}

std::vector<Band> area_fractions(std::span<const float> heights) {
  if (heights.empty()) return {Band{0.0, 1.0}};
  double total = 0.0;
  for (float h : heights) total += weight(h);
  std::vector<Band> out;
  out.reserve(heights.size());
  // Sums the weights from the top down. Each lower edge and the next upper edge come from the same
  // sum, so areas meet without a gap: heights {1, 3} give [0.75, 1] and [0, 0.75].
  double above = 0.0;
  for (float h : heights) {
    const double hi = 1.0 - above / total;
    above += weight(h);
    out.push_back({1.0 - above / total, hi});
  }
  return out;
}

bool is_shared_layout(const YLayout& layout) {
  return holds<YLayoutSharedAuto>(layout) || holds<YLayoutSharedAutoVisible>(layout) ||
         holds<YLayoutSharedFixed>(layout);
}

bool layout_uses_bands(const YLayout& layout, std::size_t area_count) {
  return !(area_count <= 1 && is_shared_layout(layout));
}

std::size_t curve_area(const PlotCurve& curve, std::size_t area_count) {
  return area_count == 0 ? 0 : std::min<std::size_t>(curve.area, area_count - 1);
}

std::vector<Band> curve_bands(const PlotWindow& window, std::span<const Band> areas) {
  if (!layout_uses_bands(window.y_layout, areas.size()) || areas.empty()) return {};
  const std::size_t n = areas.size();
  // Hidden curves are counted too, so hiding one does not move the lanes of the others.
  std::vector<std::size_t> per_area(n, 0);
  for (const PlotCurve& c : window.curves) ++per_area[curve_area(c, n)];
  std::vector<std::size_t> rank(n, 0);
  std::vector<Band> bands;
  bands.reserve(window.curves.size());
  for (const PlotCurve& c : window.curves) {
    const std::size_t a = curve_area(c, n);
    const Band area = areas[a];
    const double d = area.hi - area.lo;
    const std::size_t k = rank[a]++;
    const double m = static_cast<double>(per_area[a]);
    if (holds<YLayoutManual>(window.y_layout)) {
      // man_top and man_bottom are measured downwards from the top of the area. Capping top at
      // 0.98 leaves room for the minimum height of 0.02 and keeps the next clamp's bounds in
      // order. In an area [0.5, 1], top 0.2 and bottom 0.6 give the band [0.7, 0.9].
      const double top = std::clamp(static_cast<double>(c.man_top), 0.0, 0.98);
      const double man_bottom = std::isfinite(c.man_bottom) ? c.man_bottom : 1.0;
      const double bottom = std::clamp(man_bottom, top + 0.02, 1.0);
      bands.push_back({area.hi - d * bottom, area.hi - d * top});
    } else if (holds<YLayoutLanes>(window.y_layout)) {
      // The area is cut into m equal lanes with the first curve on top, each lane leaving 6 % free
      // below and 4 % above. Two curves in [0, 1] get [0.53, 0.98] and [0.03, 0.48].
      const double base = area.lo + d * (m - 1.0 - static_cast<double>(k)) / m;
      bands.push_back({base + 0.06 * d / m, base + 0.96 * d / m});
    } else {
      bands.push_back({area.lo + 0.03 * d, area.hi - 0.03 * d});
    }
  }
  return bands;
}

// Linear and not clamped: a value outside the range lands outside the band. The floor on the
// divisor avoids a division by zero for a flat range, whose own value then lands on band.lo.
double band_value(double v, ValueRange range, Band band) {
  return band.lo +
         (band.hi - band.lo) * (v - range.low) / std::max(range.high - range.low, kLayoutEps);
}

std::vector<ValueRange> curve_value_ranges(const PlotWindow& window, const Dataset& data, double t0,
                                           double t1) {
  const std::size_t n =
      window.settings.time.area_heights.empty() ? 1 : window.settings.time.area_heights.size();
  std::vector<ValueRange> out;
  out.reserve(window.curves.size());
  const YLayout& layout = window.y_layout;
  // With a single area, even a shared layout gets one range per curve here; the common range below
  // is for shared layouts over several areas, so that all of them read on the same scale.
  if (n == 1 || !is_shared_layout(layout)) {
    for (const PlotCurve& c : window.curves) out.push_back(curve_y_range(c, data, t0, t1));
    return out;
  }
  ValueRange common{0.0, 1.0};
  if (holds<YLayoutSharedAuto>(layout)) {
    common = curves_data_range(window.curves);
  } else if (holds<YLayoutSharedAutoVisible>(layout)) {
    common = window_visible_y_range(window, data, t0, t1);
  } else if (const auto* fixed = std::get_if<YLayoutSharedFixed>(&layout)) {
    common = {fixed->min, fixed->max};
  }
  out.assign(window.curves.size(), common);
  return out;
}

float value_scale_margin(const PlotWindow& window) {
  if (!holds<YLayoutOverlay>(window.y_layout) && !holds<YLayoutManual>(window.y_layout))
    return 58.0f;
  // At least one area is counted, so the maximum below has an element to read. With nothing
  // visible the width is still that of one curve, 58; three visible curves in one area need 162.
  const std::size_t n =
      std::clamp<std::size_t>(window.settings.time.area_heights.size(), 1, kMaxTimeAreas);
  std::vector<std::size_t> visible(n, 0);
  for (const PlotCurve& c : window.curves) {
    if (!c.hidden) ++visible[curve_area(c, n)];
  }
  const std::size_t most =
      std::max<std::size_t>(*std::max_element(visible.begin(), visible.end()), 1);
  return 52.0f * static_cast<float>(most) + 6.0f;
}

std::optional<ScaleTicks> value_scale_ticks(double a, double b, double pixels) {
  if (!(a < b) || !std::isfinite(a) || !std::isfinite(b)) return std::nullopt;
  // Aims at one interval per 40 pixels, held between 2 and 12; a height of 300 aims at 7.
  double t = std::isfinite(pixels) ? std::floor(pixels / 40.0) : 0.0;
  if (t < 3.0) t = 2.0;
  t = std::min(t, 12.0);
  // Rounds the raw step to 1, 2, 5 or 10 times a power of ten. For [0, 1] over 200 pixels the raw
  // step is 0.2, p is 0.1 and u is 2, so the step is 0.2 with one decimal.
  const double raw = std::max(b - a, 1e-12) / t;
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  const double u = raw / p;
  const double step = p * (u < 1.5 ? 1.0 : u < 3.5 ? 2.0 : u < 7.5 ? 5.0 : 10.0);
  if (!(step > 0.0) || !std::isfinite(step)) return std::nullopt;
  ScaleTicks ticks;
  ticks.step = step;
  ticks.decimals = step >= 1.0 ? 0 : std::min(static_cast<int>(-std::floor(std::log10(step))), 6);
  // Starts at the first multiple of the step not below a. Each tick is multiplied out rather than
  // added up, so rounding errors do not build up, and the small tolerance keeps a last tick that
  // rounding puts just above b. The cap also ends the loop when the values are too large for one
  // step to change them.
  const double first = std::ceil(a / step);
  for (int i = 0; i < 64; ++i) {
    const double v = (first + i) * step;
    if (!(v <= b + 1e-6 * step)) break;
    ticks.values.push_back(v);
  }
  return ticks;
}

void drag_area_divider(std::vector<float>& heights, std::size_t i, double dy_points,
                       double plot_height) {
  // The last area has no divider below it.
  if (i + 1 >= heights.size() || !std::isfinite(dy_points)) return;
  double total = 0.0;
  for (float h : heights) total += weight(h);
  const double h_pixels = std::max(std::isfinite(plot_height) ? plot_height : 1.0, 1.0);
  // Limits of the movement: area i may shrink to 8 % of the total, and so may the one below. For
  // heights {1, 1} they are -0.84 and 0.84, and a drag of 100 over 400 pixels moves 0.5, giving
  // {1.5, 0.5}. What one area gains the other loses, so the other areas stay in place.
  const double lo = 0.08 * total - heights[i];
  const double hi = heights[i + 1] - 0.08 * total;
  double delta = total * dy_points / h_pixels;
  // Both neighbours already at their floor: nothing can move.
  delta = lo <= hi ? std::clamp(delta, lo, hi) : 0.0;
  heights[i] = static_cast<float>(heights[i] + delta);
  heights[i + 1] = static_cast<float>(heights[i + 1] - delta);
}

std::optional<ValueRange> unbanded_y_bounds(const PlotWindow& window, const Dataset& data,
                                            double t0, double t1,
                                            std::optional<ValueRange> compared_shown) {
  if (holds<YLayoutSharedAutoVisible>(window.y_layout)) {
    const ValueRange r =
        compared_shown ? *compared_shown : window_visible_y_range(window, data, t0, t1);
    // Pads each side by 5 % of the span: [0, 10] becomes [-0.5, 10.5].
    const double p = std::max(0.05 * (r.high - r.low), kLayoutEps);
    return ValueRange{r.low - p, r.high + p};
  }
  if (const auto* fixed = std::get_if<YLayoutSharedFixed>(&window.y_layout))
    return ValueRange{fixed->min, fixed->max};
  // Layouts that are not shared end here too, as their curves are scaled through bands.
  return std::nullopt;
}

}  // namespace vexo
