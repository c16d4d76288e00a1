#pragma once
// The floating arrangement over the panes of every kind that keeps a floating place of its
// own: pending places of a restored layout, following a resized central area, arrange in
// grid, the cascade of new windows, and once they are drawn the magnetic edges and the places
// kept as fractions of the area. The kinds' frames say which of these their panes take part in.

#include <span>

#include "session/view/floating_layout.h"
#include "session/view/view_state.h"

namespace vexo {

// A pane whose kind keeps its floating place, with what its kind's frame asks.
struct FloatingPane {
  PaneRef pane;
  FloatingPlaceOf place;
  const FloatingFrame* frame = nullptr;
  Vec2f new_size;  // the outer size a new window opens with
};

// Before the windows are drawn, in the order of `panes`: a pending place becomes the pane's
// place and is given to its window, as is every place when the area moved since the last
// frame (an area under a point wide or high changes nothing); then an arrange-in-grid asked
// for gives the grid's panes their cells. True when the grid ran, for a frame to follow.
bool place_floating_panes(std::span<const FloatingPane> panes, const ScreenRect& area,
                          WindowMargins margins, CentralAreaState& central);

// Windows never shown floating (new ones, or all of them after the tiles) open one cascade
// step from the window before them rather than all at one spot.
void cascade_new_panes(std::span<const FloatingPane> panes, const ScreenRect& area,
                       WindowMargins margins);

// A window as it was drawn this frame.
struct ShownFloatingPane {
  PaneRef pane;
  OuterRect rect;
  bool dragging = false;
  bool snaps = false;  // its kind's frame snaps, even once it closed
};

// After the windows are drawn: each pane that snaps, against the others that snap, gets the
// move or resize that snaps it for its next frame; then every shown pane keeps its place from
// the rectangle it was drawn at. `panes` are the panes still open.
void settle_floating_panes(std::span<const FloatingPane> panes,
                           std::span<const ShownFloatingPane> shown, const ScreenRect& area,
                           WindowMargins margins);

}  // namespace vexo
