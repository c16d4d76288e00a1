#pragma once
// Plot coordinates and the mapping between a plot's value space and the screen.
//
// A plot shows the rectangle `Bounds` of value space inside a screen rectangle: x grows to
// the right, y grows upwards (screen y downwards). Every conversion is affine per axis.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace vexo::fw::plot {

struct Point {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A closed interval of one axis; a usable range has finite ends and min < max.
struct Range {
  double min = 0.0;
  double max = 1.0;
  double span() const { return max - min; }
  bool usable() const;
  friend bool operator==(const Range&, const Range&) = default;
};

struct Bounds {
  Range x;
  Range y;
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

// The range made usable: ends swapped when reversed, an empty range widened around its
// value; none when an end is not finite or the span overflows.
std::optional<Range> sanitized(Range r);

// The smallest range holding both (a none side is ignored).
Range merged(Range a, Range b);

// The range raised at its top so that, over a plot `height` pixels high, its old top sits
// `pixels` below the plot's top edge (room for a strip painted there); unchanged when the
// plot is too low to spare that room or the range is not usable.
Range with_top_room(Range y, float height, float pixels);

class Transform {
 public:
  Transform() = default;
  // A rectangle narrower or lower than one pixel is treated as one pixel; unusable bounds
  // as [0, 1].
  Transform(ImRect plot_rect, Bounds bounds);

  const ImRect& rect() const { return rect_; }
  const Bounds& bounds() const { return bounds_; }

  // Exact screen coordinates in double precision (may lie far outside the rectangle).
  double screen_x(double x) const { return origin_x_ + (x - bounds_.x.min) * scale_x_; }
  double screen_y(double y) const { return origin_y_ - (y - bounds_.y.min) * scale_y_; }
  double plot_x(double sx) const { return bounds_.x.min + (sx - origin_x_) / scale_x_; }
  double plot_y(double sy) const { return bounds_.y.min + (origin_y_ - sy) / scale_y_; }

  // Screen positions for painting: clamped into the rectangle grown by a million pixels so
  // that far values stay representable; NaN stays NaN, ±infinity lands on the clamp.
  // Inline: painting calls them for every point of a dense series.
  float x_to_screen(double x) const { return clamped(screen_x(x), rect_.Min.x, rect_.Max.x); }
  float y_to_screen(double y) const { return clamped(screen_y(y), rect_.Min.y, rect_.Max.y); }
  ImVec2 to_screen(Point p) const { return {x_to_screen(p.x), y_to_screen(p.y)}; }
  Point to_plot(ImVec2 s) const { return {plot_x(s.x), plot_y(s.y)}; }

  // Pixels per plot unit along each axis (positive).
  double pixels_per_x() const { return scale_x_; }
  double pixels_per_y() const { return scale_y_; }

 private:
  // Far enough that nothing painted at the clamp shows, near enough for float precision.
  static constexpr double kScreenGuard = 1.0e6;
  static float clamped(double v, double lo, double hi) {
    if (std::isnan(v)) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(std::clamp(v, lo - kScreenGuard, hi + kScreenGuard));
  }

  ImRect rect_{0, 0, 1, 1};
  Bounds bounds_;
  double origin_x_ = 0.0;  // screen x of bounds.x.min
  double origin_y_ = 1.0;  // screen y of bounds.y.min (the bottom edge)
  double scale_x_ = 1.0;
  double scale_y_ = 1.0;
};

}  // namespace vexo::fw::plot
