#include "plot_model/instruments/gauge_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <tuple>

#include "plot_model/common/curve_display.h"
#include "plot_model/instruments/instrument_model.h"

namespace vexo {

namespace {

constexpr double kLowEndDegrees = 210.0;
constexpr double kSweepDegrees = 240.0;
constexpr double kEndTextGap = 11.0;  // px outside the arc, where the scale ends are centred

std::size_t ceil_sqrt(std::size_t n) {
  auto c = static_cast<std::size_t>(std::sqrt(static_cast<double>(n)));
  while (c * c < n) ++c;
  while (c > 0 && (c - 1) * (c - 1) >= n) --c;
  return c;
}

std::string fixed_text(double v, int decimals) {
  return fmt::format("{:.{}f}", v, decimals);
}

}  // namespace

GaugeGrid gauge_grid(std::size_t curves) {
  if (curves == 0) return {};
  const std::size_t columns = ceil_sqrt(curves);
  return {columns, (curves + columns - 1) / columns};
}

DialPlace dial_place(const ScreenBox& view, std::size_t curves, std::size_t k) {
  const GaugeGrid grid = gauge_grid(std::max<std::size_t>(curves, 1));
  const float cw = view.width / static_cast<float>(grid.columns);
  const float ch = view.height / static_cast<float>(grid.rows);
  DialPlace p;
  p.cell = {view.left + static_cast<float>(k % grid.columns) * cw,
            view.top + static_cast<float>(k / grid.columns) * ch, cw, ch};
  const Vec2f middle = p.cell.centre();
  p.centre = {middle.x, middle.y + 0.06f * ch};
  p.radius = std::max(std::min(cw, ch) / 2.0f - 20.0f, 18.0f);
  return p;
}

double dial_angle_degrees(double fraction) {
  return kLowEndDegrees - kSweepDegrees * fraction;
}

Vec2f dial_point(Vec2f centre, double rho, double degrees) {
  const double a = degrees * std::numbers::pi / 180.0;
  return {static_cast<float>(centre.x + rho * std::cos(a)),
          static_cast<float>(centre.y - rho * std::sin(a))};
}

std::array<Vec2f, kDialArcPoints> dial_arc_points(Vec2f centre, double radius, double from,
                                                  double to) {
  std::array<Vec2f, kDialArcPoints> out;
  const double steps = static_cast<double>(kDialArcPoints - 1);
  for (std::size_t j = 0; j < kDialArcPoints; ++j) {
    const double f = std::clamp(from + (to - from) * static_cast<double>(j) / steps, 0.0, 1.0);
    out[j] = dial_point(centre, radius, dial_angle_degrees(f));
  }
  return out;
}

double dial_fraction(double v, double lo, double hi) {
  const double f = (v - lo) / (hi - lo);
  if (!std::isfinite(v) || std::isnan(f)) return std::numeric_limits<double>::quiet_NaN();
  return std::clamp(f, 0.0, 1.0);
}

std::array<ScreenSegment, 5> dial_ticks(Vec2f centre, double radius) {
  std::array<ScreenSegment, 5> out;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double a = dial_angle_degrees(0.25 * static_cast<double>(i));
    out[i] = {dial_point(centre, radius - 3.0, a), dial_point(centre, radius - 9.0, a)};
  }
  return out;
}

ScreenSegment dial_needle(Vec2f centre, double radius, double fraction) {
  const double a = dial_angle_degrees(fraction);
  return {dial_point(centre, 0.12 * radius, a + 180.0), dial_point(centre, radius - 12.0, a)};
}

ScaleEnds dial_scale_ends(Vec2f centre, double radius, double lo, double hi) {
  const int d = scale_decimals((hi - lo) / 4.0);
  const double rho = radius + kEndTextGap;
  return {{fixed_text(lo, d), dial_point(centre, rho, dial_angle_degrees(0.0))},
          {fixed_text(hi, d), dial_point(centre, rho, dial_angle_degrees(1.0))}};
}

GaugeDial gauge_dial(const PlotCurve& curve, const Dataset& session, double cursor,
                     const DialPlace& place) {
  GaugeDial d;
  d.place = place;
  const Vec2f c = place.centre;
  const double r = place.radius;
  std::tie(d.lo, d.hi) = instrument_range(curve, session);
  d.value = value_at_cursor(curve, session, cursor);
  d.fraction = dial_fraction(d.value, d.lo, d.hi);
  d.scale_arc = dial_arc_points(c, r, 0.0, 1.0);
  d.ticks = dial_ticks(c, r);
  d.ends = dial_scale_ends(c, r, d.lo, d.hi);
  if (std::isfinite(d.fraction)) {
    d.value_arc = dial_arc_points(c, r, 0.0, d.fraction);
    d.needle = dial_needle(c, r, d.fraction);
  }
  d.label = curve_label(session, curve);
  d.label_at = {place.cell.centre().x, place.cell.top + 3.0f};
  d.value_text = value_with_unit(d.value, curve_unit(curve, session));
  d.value_at = {c.x, c.y + 0.55f * static_cast<float>(r)};
  return d;
}

}  // namespace vexo
