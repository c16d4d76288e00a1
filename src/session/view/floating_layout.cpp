/*
 * Converts window rectangles between fractions of the area and points, and works out grid, cascade
 * and snapped positions. Fractions become an outer rectangle, then a placement whose content size
 * has the margins taken off. For snapping, `snap_edges` gathers the candidate lines, and the drag
 * and resize functions measure a window against them. No state is kept here: the caller passes in
 * the last area, the last window and the expected rectangle.
 */
#include "session/view/floating_layout.h"

#include <algorithm>
#include <cmath>

namespace vexo {

OuterRect outer_from_relative(const RelativeRect& r, const ScreenRect& area) {
  OuterRect o;
  o.left = area.left + r[0] * area.width;
  o.top = area.top + r[1] * area.height;
  // The minimum is applied after scaling, so a window in a small area may reach past its right or
  // bottom edge: 0.1 of a 400-point width gives 60, not 40.
  const float w = std::max(r[2] * area.width, 60.0f);
  const float h = std::max(r[3] * area.height, 40.0f);
  o.right = o.left + w;
  o.bottom = o.top + h;
  return o;
}

PlotWindowPlacement placement_from_relative(const RelativeRect& r, const ScreenRect& area,
                                            WindowMargins margins) {
  const OuterRect o = outer_from_relative(r, area);
  return PlotWindowPlacement{Vec2f{o.left, o.top}, true,
                             Vec2f{o.width() - margins.x, o.height() - margins.y}};
}

RelativeRect relative_from_outer(const OuterRect& o, const ScreenRect& area) {
  // The divisors are at least 1, so an area of zero width or height causes no division by zero.
  const float w = std::max(area.width, 1.0f), h = std::max(area.height, 1.0f);
  return RelativeRect{(o.left - area.left) / w, (o.top - area.top) / h, o.width() / w,
                      o.height() / h};
}

bool area_changed(const std::optional<ScreenRect>& last, const ScreenRect& now) {
  // With no earlier area there is nothing to compare, so a first call reports no change.
  if (!last) return false;
  return std::abs(last->left - now.left) > 0.5f || std::abs(last->top - now.top) > 0.5f ||
         std::abs(last->width - now.width) > 0.5f || std::abs(last->height - now.height) > 0.5f;
}

std::vector<PlotWindowPlacement> grid_placements(std::size_t n, const ScreenRect& area,
                                                 WindowMargins margins) {
  std::vector<PlotWindowPlacement> out;
  if (n == 0) return out;
  // Columns are the square root rounded up, rows what is then needed: 5 windows give 3 columns and
  // (5 + 2) / 3 = 2 rows, and window 4 lands in column 1 of row 1, counting from 0.
  const auto c = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(n))));
  const std::size_t r = (n + c - 1) / c;
  const float cw = area.width / static_cast<float>(c);
  const float ch = area.height / static_cast<float>(r);
  // In cells too small for this minimum the windows overlap their neighbours, since the positions
  // still follow the cell size.
  const Vec2f content{std::max(cw - margins.x, 60.0f), std::max(ch - margins.y, 30.0f)};
  for (std::size_t i = 0; i < n; ++i) {
    const float x = area.left + cw * static_cast<float>(i % c);
    const float y = area.top + ch * static_cast<float>(i / c);
    out.push_back(PlotWindowPlacement{Vec2f{x, y}, true, content});
  }
  return out;
}

Vec2f cascade_position(const std::optional<OuterRect>& last, Vec2f size, const ScreenRect& area) {
  const float right = area.left + area.width, bottom = area.top + area.height;
  if (!last) {
    // Centring a window larger than the area would put its corner outside; the maximum holds it at
    // the area's corner.
    return Vec2f{std::max(area.left, area.left + (area.width - size.x) * 0.5f),
                 std::max(area.top, area.top + (area.height - size.y) * 0.5f)};
  }
  const float x = std::max(area.left, last->left + kCascadeStep);
  const float y = std::max(area.top, last->top + kCascadeStep);
  if (x + size.x > right || y + size.y > bottom) return Vec2f{area.left, area.top};
  return Vec2f{x, y};
}

SnapEdges snap_edges(const ScreenRect& area, std::span<const OuterRect> others) {
  SnapEdges e;
  e.vertical = {area.left, area.left + area.width};
  e.horizontal = {area.top, area.top + area.height};
  for (const OuterRect& o : others) {
    e.vertical.push_back(o.left);
    e.vertical.push_back(o.right);
    e.horizontal.push_back(o.top);
    e.horizontal.push_back(o.bottom);
  }
  return e;
}

namespace {

// Snaps a span [lo, hi] along one axis: its start or its end to the nearest edge in reach.
std::optional<float> snap_axis(float lo, float hi, std::span<const float> edges) {
  // Distances are compared strictly, so of two equally near edges the first listed wins, and for a
  // single edge the start wins over the end. A span from 103 to 200 with edges at 100 and 201
  // moves to 104, since its end is 1 away and its start 3.
  std::optional<float> best_pos;
  float best = 0;
  for (float e : edges) {
    const float d_lo = std::abs(lo - e);
    if (d_lo <= kSnapDistance && (!best_pos || d_lo < best)) {
      best = d_lo;
      best_pos = e;
    }
    const float d_hi = std::abs(hi - e);
    if (d_hi <= kSnapDistance && (!best_pos || d_hi < best)) {
      best = d_hi;
      best_pos = lo + (e - hi);
    }
  }
  return best_pos;
}

std::optional<float> nearest_edge(float at, std::span<const float> edges) {
  std::optional<float> best_pos;
  float best = 0;
  for (float e : edges) {
    const float d = std::abs(at - e);
    if (d <= kSnapDistance && (!best_pos || d < best)) {
      best = d;
      best_pos = e;
    }
  }
  return best_pos;
}

}  // namespace

std::optional<Vec2f> snap_dragged(const OuterRect& w, const SnapEdges& edges) {
  const auto x = snap_axis(w.left, w.right, edges.vertical);
  const auto y = snap_axis(w.top, w.bottom, edges.horizontal);
  // Each axis snaps on its own; one without an edge in reach keeps its position.
  if (!x && !y) return std::nullopt;
  return Vec2f{x.value_or(w.left), y.value_or(w.top)};
}

std::optional<PlotWindowPlacement> snap_resized(const OuterRect& w, const OuterRect& expected,
                                                const SnapEdges& edges, WindowMargins margins) {
  // A moved top-left corner means a drag or a pull on the left or top edge, which this snap does
  // not handle.
  if (std::abs(w.left - expected.left) > 0.5f || std::abs(w.top - expected.top) > 0.5f) {
    return std::nullopt;
  }
  if (std::abs(w.width() - expected.width()) <= 0.5f &&
      std::abs(w.height() - expected.height()) <= 0.5f) {
    return std::nullopt;
  }
  float right = w.right, bottom = w.bottom;
  bool snapped = false;
  // Only an edge that differs from the expected one is tested, so a pull on the right edge never
  // shifts the bottom.
  if (std::abs(w.right - expected.right) > 0.5f) {
    if (auto e = nearest_edge(w.right, edges.vertical)) {
      right = *e;
      snapped = true;
    }
  }
  if (std::abs(w.bottom - expected.bottom) > 0.5f) {
    if (auto e = nearest_edge(w.bottom, edges.horizontal)) {
      bottom = *e;
      snapped = true;
    }
  }
  const float width = right - w.left, height = bottom - w.top;
  // A snap that would leave the outer size under 60 × 40 is dropped whole, even if one of the two
  // edges alone would fit.
  if (!snapped || width < 60.0f || height < 40.0f) return std::nullopt;
  return PlotWindowPlacement{
      Vec2f{w.left, w.top}, true,
      Vec2f{std::max(width - margins.x, 60.0f), std::max(height - margins.y, 30.0f)}};
}

}  // namespace vexo
