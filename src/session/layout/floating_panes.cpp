/*
 * Keeps each floating window's place as fractions of the central area and turns those fractions
 * into screen placements. Before drawing, `place_floating_panes` and `cascade_new_panes` write the
 * placements through the pointers each `FloatingPane` carries. After drawing,
 * `settle_floating_panes` compares the drawn rectangles with the kept places, asks for any snap
 * and stores the new fractions. The last usable area stays in `CentralAreaState`, which is how a
 * resize is noticed.
 */
#include "session/layout/floating_panes.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace vexo {

namespace {

// The result points into `panes` and lives no longer than that storage; null when the pane is not
// listed.
const FloatingPane* pane_of(std::span<const FloatingPane> panes, const PaneRef& pane) {
  const auto it = std::find_if(panes.begin(), panes.end(),
                               [&](const FloatingPane& p) { return p.pane == pane; });
  return it == panes.end() ? nullptr : &*it;
}

}  // namespace

bool place_floating_panes(std::span<const FloatingPane> panes, const ScreenRect& area,
                          WindowMargins margins, CentralAreaState& central) {
  if (area.width >= 1 && area.height >= 1) {
    const bool changed = area_changed(central.last_central_rect, area);
    for (const FloatingPane& p : panes) {
      std::optional<RelativeRect>& rect = *p.place.rect;
      if (p.place.pending && *p.place.pending) {
        // The exchange empties the pending place so that it applies once; left there, it would
        // pull the window back every frame.
        rect = *std::exchange(*p.place.pending, std::nullopt);
        *p.place.placement = placement_from_relative(*rect, area, margins);
      } else if (changed && rect) {
        *p.place.placement = placement_from_relative(*rect, area, margins);
      }
    }
    central.last_central_rect = area;
  }
  if (central.arrange_grid_request == 0) return false;
  std::vector<const FloatingPane*> grid;
  for (const FloatingPane& p : panes) {
    if (p.frame && p.frame->in_grid) grid.push_back(&p);
  }
  const std::vector<PlotWindowPlacement> cells = grid_placements(grid.size(), area, margins);
  for (std::size_t i = 0; i < grid.size() && i < cells.size(); ++i) {
    *grid[i]->place.placement = cells[i];
  }
  // Each call uses up one request, so a count of 2 lays out the grid on two successive calls.
  --central.arrange_grid_request;
  return true;
}

void cascade_new_panes(std::span<const FloatingPane> panes, const ScreenRect& area,
                       WindowMargins margins) {
  std::optional<OuterRect> last;
  for (const FloatingPane& p : panes) {
    if (!p.frame || !p.frame->cascades) continue;
    std::optional<PlotWindowPlacement>& placement = *p.place.placement;
    // A pane with a kept place is not moved; it only becomes the window the next new one steps
    // from.
    if (*p.place.rect) {
      last = outer_from_relative(**p.place.rect, area);
    } else if (placement) {
      const Vec2f at = placement->position;
      // A forced size leaves out the margins, so they are added back to get the outer size: 300
      // wide with a margin of 16 spans 316.
      const Vec2f size = placement->force_size
                             ? Vec2f{placement->size.x + margins.x, placement->size.y + margins.y}
                             : p.new_size;
      last = OuterRect{at.x, at.y, at.x + size.x, at.y + size.y};
    } else {
      const Vec2f at = cascade_position(last, p.new_size, area);
      placement = PlotWindowPlacement{at, false, {}};
      last = OuterRect{at.x, at.y, at.x + p.new_size.x, at.y + p.new_size.y};
    }
  }
}

void settle_floating_panes(std::span<const FloatingPane> panes,
                           std::span<const ShownFloatingPane> shown, const ScreenRect& area,
                           WindowMargins margins) {
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const ShownFloatingPane& s = shown[i];
    const FloatingPane* p = s.snaps ? pane_of(panes, s.pane) : nullptr;
    if (!p) continue;
    // A window closed this frame still lends its edges to the others.
    std::vector<OuterRect> others;
    for (std::size_t j = 0; j < shown.size(); ++j) {
      if (j != i && shown[j].snaps) others.push_back(shown[j].rect);
    }
    const SnapEdges edges = snap_edges(area, others);
    if (s.dragging) {
      if (auto corner = snap_dragged(s.rect, edges)) {
        *p->place.placement = PlotWindowPlacement{*corner, false, {}};
      }
    } else if (*p->place.rect) {
      // The kept place still dates from before this drawing, so a difference from the drawn
      // rectangle reveals a resize. Storing the new fractions first would make the two coincide,
      // which is why that is left to the loop below.
      const OuterRect expected = outer_from_relative(**p->place.rect, area);
      if (auto r = snap_resized(s.rect, expected, edges, margins)) *p->place.placement = *r;
    }
  }
  for (const ShownFloatingPane& s : shown) {
    if (const FloatingPane* p = pane_of(panes, s.pane)) {
      *p->place.rect = relative_from_outer(s.rect, area);
    }
  }
}

}  // namespace vexo
