/*
 * Computes where a grid of dials and their texts go and what they read. dial_place gives a dial
 * its cell, centre and radius, and gauge_dial fills a GaugeDial from that place, a curve and the
 * cursor, passing each position on the scale through dial_angle_degrees and dial_point.
 * fit_dial_texts then adjusts the finished dial, so it must run after gauge_dial: it tests the
 * texts against the arc points, ticks and scale ends stored there. Text sizes come from the
 * caller's function, which keeps fonts out of this code.
 */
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

// The floating-point root is only a first guess; the two loops move it to the smallest c with c² ≥
// n, so 9 gives 3 and 10 gives 4.
std::size_t ceil_sqrt(std::size_t n) {
  auto c = static_cast<std::size_t>(std::sqrt(static_cast<double>(n)));
  while (c * c < n) ++c;
  while (c > 0 && (c - 1) * (c - 1) >= n) --c;
  return c;
}

std::string fixed_text(double v, int decimals) {
  return fmt::format("{:.{}f}", v, decimals);
}

// An axis-aligned box in screen pixels.
struct TextBox {
  float left = 0, top = 0, right = 0, bottom = 0;
  // Strict compares: boxes that merely share an edge do not overlap.
  bool overlaps(const TextBox& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
  bool inside(const ScreenBox& b) const {
    return left >= b.left && top >= b.top && right <= b.left + b.width &&
           bottom <= b.top + b.height;
  }
};

TextBox centred_box(Vec2f at, Vec2f size) {
  return {at.x - 0.5f * size.x, at.y - 0.5f * size.y, at.x + 0.5f * size.x, at.y + 0.5f * size.y};
}

constexpr float kArcHalfWidth = 2.5f;  // of the 5 px scale arc
constexpr float kTextClearance = 1.0f;

// Whether the box comes within the arc's stroke, or a tick, of the dial.
bool touches_scale(const TextBox& box, const GaugeDial& d) {
  // 2.5 px of stroke plus 1 px of clearance: a point closer than 3.5 px to the box counts as
  // touching.
  const float reach = kArcHalfWidth + kTextClearance;
  auto near = [&](Vec2f p) {
    // The distance to the box along one axis, zero while the point lies between its two sides, so
    // a point inside the box has distance 0.
    const float dx = std::max({box.left - p.x, 0.0f, p.x - box.right});
    const float dy = std::max({box.top - p.y, 0.0f, p.y - box.bottom});
    return dx * dx + dy * dy < reach * reach;
  };
  for (const Vec2f& p : d.scale_arc) {
    if (near(p)) return true;
  }
  for (const ScreenSegment& t : d.ticks) {
    if (near(t.from) || near(t.to)) return true;
  }
  return false;
}

}  // namespace

GaugeGrid gauge_grid(std::size_t curves) {
  // No curve would give no columns, and the division below would be by zero.
  if (curves == 0) return {};
  const std::size_t columns = ceil_sqrt(curves);
  // Integer division rounded up: 5 curves in 3 columns give (5 + 2) / 3 = 2 rows.
  return {columns, (curves + columns - 1) / columns};
}

DialPlace dial_place(const ScreenBox& view, std::size_t curves, std::size_t k) {
  // At least one curve is assumed, so that the grid has a column and a row to divide the view by.
  const GaugeGrid grid = gauge_grid(std::max<std::size_t>(curves, 1));
  const float cw = view.width / static_cast<float>(grid.columns);
  const float ch = view.height / static_cast<float>(grid.rows);
  DialPlace p;
  // Cells fill row by row: with 3 columns, dial 4 lies in column 1 of row 1, both counted from 0.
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
  // The sine is subtracted because angles count with y up while screen y grows downwards.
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
  // Tested before the clamp, which would turn an infinite value into a full or empty scale instead
  // of no reading.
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
  // Half a turn added to the angle puts the tail behind the centre. At fraction 0.5 the needle
  // points straight up and its tail 0.12 r straight down.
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
  // Without a finite fraction both stay empty, while the scale, its ends and the texts are still
  // filled in.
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

// Tries candidates from best to worst and takes the first that clears everything: scale ends shown
// before hidden, then larger fonts before smaller, then the value's own place before the one
// below.
void fit_dial_texts(GaugeDial& d, const DialTextSize& size) {
  const ScreenBox& cell = d.place.cell;
  const float room = std::max(cell.width - 4.0f, 0.0f);
  const Vec2f label = size(d.label, kDialLabelPoints, false);
  d.label_width = std::min(label.x, room);
  const TextBox label_box{d.label_at.x - 0.5f * d.label_width, d.label_at.y,
                          d.label_at.x + 0.5f * d.label_width, d.label_at.y + label.y};
  const TextBox lo = centred_box(d.ends.lo.at, size(d.ends.lo.text, kDialEndPoints, true));
  const TextBox hi = centred_box(d.ends.hi.at, size(d.ends.hi.text, kDialEndPoints, true));
  // End values that leave the cell or collide with each other or the label cannot be shown at any
  // value size, so the pass with them is skipped.
  const bool ends_fit = lo.inside(cell) && hi.inside(cell) && !lo.overlaps(hi) &&
                        !lo.overlaps(label_box) && !hi.overlaps(label_box);
  const Vec2f c = d.place.centre;
  const float r = d.place.radius;
  // The scale ends at 210° and −30°, whose sine is −0.5, so both lie half a radius below the
  // centre.
  const float scale_bottom = c.y + 0.5f * r + kArcHalfWidth;  // the scale's two lower ends
  for (const bool ends : {true, false}) {
    if (ends && !ends_fit) continue;
    const float above =
        ends ? std::max(scale_bottom, std::max(lo.bottom, hi.bottom)) : scale_bottom;
    for (const float points : kDialValuePoints) {
      const Vec2f v = size(d.value_text, points, true);
      // The second place puts the value's top edge 2 px under the lowest thing above it: the
      // scale, or its end values while they are shown.
      const Vec2f places[] = {d.value_at, {c.x, above + 2.0f + 0.5f * v.y}};
      for (const Vec2f at : places) {
        const TextBox box = centred_box(at, v);
        if (!box.inside(cell) || box.overlaps(label_box) || touches_scale(box, d)) continue;
        if (ends && (box.overlaps(lo) || box.overlaps(hi))) continue;
        // The dial is changed only once a candidate fits, so value_at still holds gauge_dial's
        // place when none does.
        d.value_at = at;
        d.value_points = points;
        d.value_width = v.x;
        d.ends_shown = ends;
        return;
      }
    }
  }
  // Nothing clears the scale: the smallest value in its own place, within the cell.
  d.ends_shown = false;
  d.value_points = kDialValuePoints[std::size(kDialValuePoints) - 1];
  d.value_width = std::min(size(d.value_text, d.value_points, true).x, room);
}

}  // namespace vexo
