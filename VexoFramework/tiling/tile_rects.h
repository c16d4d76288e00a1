#pragma once
// A tile tree rebuilt from the places its panes had: each pane's rectangle as a fraction of
// the tiled area, as a saved layout keeps them. The area is cut where no pane straddles the
// cut, again and again, so an arrangement of rows and columns, with the sizes the user gave
// them, comes back; rectangles that overlap or interlock give no tree.

#include <array>
#include <optional>
#include <span>
#include <string>

#include "VexoFramework/tiling/tile_tree.h"

namespace vexo::fw {

struct PlacedPane {
  PaneKey key;
  std::array<float, 4> rect{};  // left, top, width, height; fractions of the area
};

std::optional<TileTree> tree_from_pane_rects(std::string id, std::span<const PlacedPane> panes);

}  // namespace vexo::fw
