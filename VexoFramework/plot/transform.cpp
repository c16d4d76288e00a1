#include "VexoFramework/plot/transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vexo::fw::plot {

bool Range::usable() const {
  return std::isfinite(min) && std::isfinite(max) && min < max && std::isfinite(max - min);
}

Range with_top_room(Range y, float height, float pixels) {
  // Below twice the strip's height the data would keep too little of the plot.
  if (!(pixels > 0.0f) || !(height > 2.0f * pixels) || !y.usable()) return y;
  const Range raised{y.min, y.max + y.span() * pixels / (height - pixels)};
  return raised.usable() ? raised : y;
}

std::optional<Range> sanitized(Range r) {
  if (!std::isfinite(r.min) || !std::isfinite(r.max)) return std::nullopt;
  if (r.min > r.max) std::swap(r.min, r.max);
  if (!std::isfinite(r.max - r.min)) return std::nullopt;
  if (r.min == r.max) {
    // An empty range opens around its value by a relative amount the doubles can hold.
    const double v = r.min;
    const double half = std::max(std::abs(v) * 1e-9, 1e-300);
    r = {v - half, v + half};
    if (!(r.min < r.max)) return std::nullopt;
  }
  return r;
}

Range merged(Range a, Range b) {
  return {std::min(a.min, b.min), std::max(a.max, b.max)};
}

Transform::Transform(ImRect plot_rect, Bounds bounds) {
  // Finite and within ±1e7 pixels: every position painted stays inside the int range that
  // ImGui's pixel snapping converts to.
  const auto finite = [](float v) { return std::isfinite(v) ? std::clamp(v, -1e7f, 1e7f) : 0.0f; };
  plot_rect = {finite(plot_rect.Min.x), finite(plot_rect.Min.y), finite(plot_rect.Max.x),
               finite(plot_rect.Max.y)};
  plot_rect.Max.x = std::max(plot_rect.Max.x, plot_rect.Min.x + 1.0f);
  plot_rect.Max.y = std::max(plot_rect.Max.y, plot_rect.Min.y + 1.0f);
  rect_ = plot_rect;
  bounds_.x = sanitized(bounds.x).value_or(Range{});
  bounds_.y = sanitized(bounds.y).value_or(Range{});
  origin_x_ = rect_.Min.x;
  origin_y_ = rect_.Max.y;
  scale_x_ = static_cast<double>(rect_.GetWidth()) / bounds_.x.span();
  scale_y_ = static_cast<double>(rect_.GetHeight()) / bounds_.y.span();
  // A span of a few ulps over a wide rectangle can overflow the scale.
  if (!std::isfinite(scale_x_)) scale_x_ = std::numeric_limits<double>::max();
  if (!std::isfinite(scale_y_)) scale_y_ = std::numeric_limits<double>::max();
}

}  // namespace vexo::fw::plot
