#pragma once
// Geometry of the floating arrangement: windows remember their rectangle as fractions of
// the central area, follow it when it is resized, snap to each other's edges within 10
// points, and can be arranged in a grid. Pure functions over rectangles (points).

#include <optional>
#include <span>
#include <vector>

#include "session/view/view_state.h"

namespace vexo {

struct OuterRect {
  float left = 0, top = 0, right = 0, bottom = 0;
  float width() const { return right - left; }
  float height() const { return bottom - top; }
};

// Summed window margins (left + right, top + bottom).
struct WindowMargins {
  float x = 0, y = 0;
};

inline constexpr float kSnapDistance = 10.0f;

// The outer rectangle a relative rectangle gives in the area (size at least 60 × 40).
OuterRect outer_from_relative(const RelativeRect& r, const ScreenRect& area);
// The move-and-resize request for it (content size = outer size − margins).
PlotWindowPlacement placement_from_relative(const RelativeRect& r, const ScreenRect& area,
                                            WindowMargins margins);
RelativeRect relative_from_outer(const OuterRect& outer, const ScreenRect& area);

// True when both exist and the left, top, width or height moved by more than half a point.
bool area_changed(const std::optional<ScreenRect>& last, const ScreenRect& now);

// Cells of an arrange-in-grid for n windows (the map included): window i gets cell i.
std::vector<PlotWindowPlacement> grid_placements(std::size_t n, const ScreenRect& area,
                                                 WindowMargins margins);

// How far each new window opens right of and below the last one.
inline constexpr float kCascadeStep = 28.0f;

// The top-left corner of a new window of outer size `size`: one cascade step from the last
// window's corner, or the area's top-left corner when that would take it out of the area;
// the first window (no last one) opens in the middle of the area. Never left of or above
// the area.
Vec2f cascade_position(const std::optional<OuterRect>& last, Vec2f size, const ScreenRect& area);

// The vertical and horizontal edges a window snaps to: the area's, then the other windows'.
struct SnapEdges {
  std::vector<float> vertical;
  std::vector<float> horizontal;
};
SnapEdges snap_edges(const ScreenRect& area, std::span<const OuterRect> others);

// A dragged window: the new top-left corner when an edge is within reach, else none.
std::optional<Vec2f> snap_dragged(const OuterRect& window, const SnapEdges& edges);

// A window resized by its right or bottom edge: the move-and-resize request that snaps that
// edge, or none.
std::optional<PlotWindowPlacement> snap_resized(const OuterRect& window, const OuterRect& expected,
                                                const SnapEdges& edges, WindowMargins margins);

}  // namespace vexo
