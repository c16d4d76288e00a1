#pragma once
// The panes a tiled area shows, with their rectangles from the last draw, and the keyboard
// focus moving between them by direction.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "VexoFramework/tiling/tile_im_rect.h"
#include "VexoFramework/tiling/tile_tree.h"

namespace vexo::fw {

struct VisiblePane {
  TileId tile = 0;
  PaneKey key;
  ImRect rect;
};

// The pane a tile holds and its rectangle, when the tile exists, holds a pane and was on
// screen in the last draw (a hidden tab is not).
std::optional<VisiblePane> visible_pane_rects(const TileTree& tree, TileId tile);

// Every pane on screen in the last draw, depth-first in child order.
std::vector<VisiblePane> visible_panes(const TileTree& tree);

enum class FocusDirection : std::uint8_t { Right, Left, Down, Up };

// The pane the focus moves to from `panes[focused]`: among the panes whose centre lies more
// than 1 pixel beyond the focused one's centre in that direction, the one with the lowest
// distance along the axis plus half the distance across it; the earliest wins a tie. None
// when no pane lies that way (or `focused` is out of range).
std::optional<std::size_t> pane_toward(std::span<const VisiblePane> panes, std::size_t focused,
                                       FocusDirection direction);

// The focused pane's outline: its rectangle inset by 1 point, a 2-point stroke in the accent
// colour, corners rounded by 4 points.
void draw_focus_outline(ImDrawList* list, const ImRect& rect);

}  // namespace vexo::fw
