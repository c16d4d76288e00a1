#pragma once
// The geometry and texts of the gauges view: the grid of dials, each dial's centre and radius,
// its arcs, ticks, needle, scale ends, label and value. Screen pixels, y pointing down; the
// view paints what these give and computes nothing of its own.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "data/dataset.h"
#include "plot_model/common/plot_curve.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

// An axis-aligned rectangle in screen pixels.
struct ScreenBox {
  float left = 0.0f;
  float top = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  Vec2f centre() const { return {left + 0.5f * width, top + 0.5f * height}; }
  bool operator==(const ScreenBox&) const = default;
};

// Columns = ⌈√n⌉ and rows = ⌈n / columns⌉; none for no curve.
struct GaugeGrid {
  std::size_t columns = 0;
  std::size_t rows = 0;
  bool operator==(const GaugeGrid&) const = default;
};
GaugeGrid gauge_grid(std::size_t curves);

// Where dial k of n lies: its cell, the dial centre (the cell's centre, 6 % of the cell's
// height lower) and its radius (half the cell's smaller side less 20 px, never under 18 px).
struct DialPlace {
  ScreenBox cell;
  Vec2f centre;
  float radius = 0.0f;
};
DialPlace dial_place(const ScreenBox& view, std::size_t curves, std::size_t k);

// The scale spans 240°, open at the bottom: fraction 0 at 210° (lower left), 0.5 straight up,
// 1 at −30° (lower right), counted counter-clockwise from the x axis with y up.
double dial_angle_degrees(double fraction);
// The point at radius `rho` and angle `degrees` from the centre, on the screen.
Vec2f dial_point(Vec2f centre, double rho, double degrees);

// 41 points from fraction `from` to `to` in equal steps, each fraction clamped to [0, 1].
inline constexpr std::size_t kDialArcPoints = 41;
std::array<Vec2f, kDialArcPoints> dial_arc_points(Vec2f centre, double radius, double from,
                                                  double to);

// Where the value sits on the scale, clamped to [0, 1]; NaN for a value that is not finite
// (or a range without width), which draws neither value arc nor needle.
double dial_fraction(double v, double lo, double hi);

struct ScreenSegment {
  Vec2f from;
  Vec2f to;
};
// The five ticks at fractions 0, ¼, ½, ¾ and 1, from radius r − 3 inwards to r − 9.
std::array<ScreenSegment, 5> dial_ticks(Vec2f centre, double radius);
// From a short tail behind the centre (0.12 r, opposite) to r − 12 at the fraction's angle.
ScreenSegment dial_needle(Vec2f centre, double radius, double fraction);

// The low and high ends of the scale, written with the decimals the quarter step needs, each
// centred 11 px outside the arc at its end.
struct ScaleEnd {
  std::string text;
  Vec2f at;
};
struct ScaleEnds {
  ScaleEnd lo;
  ScaleEnd hi;
};
ScaleEnds dial_scale_ends(Vec2f centre, double radius, double lo, double hi);

// Everything one dial paints, in painting order.
struct GaugeDial {
  DialPlace place;
  double lo = 0.0;
  double hi = 1.0;
  double value = 0.0;     // at the cursor, NaN when none
  double fraction = 0.0;  // NaN when the value is not finite
  std::array<Vec2f, kDialArcPoints> scale_arc{};
  std::optional<std::array<Vec2f, kDialArcPoints>> value_arc;
  std::array<ScreenSegment, 5> ticks{};
  ScaleEnds ends;
  std::optional<ScreenSegment> needle;
  std::string label;  // `channel_label`, centre-top at `label_at`
  Vec2f label_at;
  std::string value_text;  // "—" when not finite; centred at `value_at`
  Vec2f value_at;
  // How the texts fit a small cell (fit_dial_texts): the value's font, whether the scale ends
  // are painted, and the widths past which the label and the value end in an ellipsis.
  float value_points = 12.5f;
  bool ends_shown = true;
  float label_width = 0.0f;
  float value_width = 0.0f;
};
GaugeDial gauge_dial(const PlotCurve& curve, const Dataset& session, double cursor,
                     const DialPlace& place);

// The fonts of the dial's texts, in points: label proportional, scale ends and value
// monospace; the value shrinks down to the last size in small cells.
inline constexpr float kDialLabelPoints = 11.5f;
inline constexpr float kDialEndPoints = 10.0f;
inline constexpr float kDialValuePoints[] = {12.5f, 11.0f, 9.5f};

// The size in pixels of a text in a font of that many points, monospace or proportional.
using DialTextSize = std::function<Vec2f(std::string_view text, float points, bool monospace)>;

// Makes the texts of a dial fit its cell without one lying over another or over the scale:
// the label is cut to the cell's width; the value keeps its place in the opening of the scale
// when it fits there, else moves below the scale and its end values, else shrinks; only when
// none of that clears them are the end values left out, and a value still too wide for the
// cell is cut.
void fit_dial_texts(GaugeDial& dial, const DialTextSize& size);

}  // namespace vexo
