#pragma once
// The span of a plot's items along each axis, gathered for automatic bounds.

#include <cmath>
#include <limits>
#include <span>

#include "VexoFramework/plot/transform.h"

namespace vexo::fw::plot {

// Finite extents of items, axis by axis; a point with one bad coordinate is a gap and
// adds nothing.
struct Extents {
  double x_lo = std::numeric_limits<double>::infinity(), x_hi = -x_lo;
  double y_lo = x_lo, y_hi = -x_lo;

  void add_x(double x) {
    if (!std::isfinite(x)) return;
    x_lo = x < x_lo ? x : x_lo;
    x_hi = x > x_hi ? x : x_hi;
  }
  void add_y(double y) {
    if (!std::isfinite(y)) return;
    y_lo = y < y_lo ? y : y_lo;
    y_hi = y > y_hi ? y : y_hi;
  }
  void add_points(std::span<const Point> points) {
    double xl = x_lo, xh = x_hi, yl = y_lo, yh = y_hi;
    for (const Point& p : points) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      xl = p.x < xl ? p.x : xl;
      xh = p.x > xh ? p.x : xh;
      yl = p.y < yl ? p.y : yl;
      yh = p.y > yh ? p.y : yh;
    }
    x_lo = xl, x_hi = xh, y_lo = yl, y_hi = yh;
  }
};

}  // namespace vexo::fw::plot
