#pragma once
// Geometry of a tile tree: where each tile, tab bar, tab and separator lies for an area,
// how a dragged separator turns into shares, and which drop a pointer position means.
// Pure functions over the tree and pixel sizes; the drawing step feeds them.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "VexoFramework/tiling/tile_edit.h"
#include "VexoFramework/tiling/tile_im_rect.h"
#include "VexoFramework/tiling/tile_tree.h"

namespace vexo::fw {

// Sizes in pixels (the drawing step scales the options' points by the zoom).
struct TileMetrics {
  float tab_bar_height = 24;
  float gap = 1;  // between the tiles of a split or grid
  float min_size = 32;
  float tab_title_spacing = 8;  // on each side of a tab's title
};

struct TabLayout {
  TileId tile = 0;
  ImRect rect;
};

struct TabBarLayout {
  TileId group = 0;
  ImRect bar;
  std::vector<TabLayout> tabs;
};

// Which share list a separator edits.
enum class ShareSet : std::uint8_t { Children, Columns, Rows };

struct SeparatorLayout {
  TileId container = 0;
  ShareSet set = ShareSet::Children;
  std::size_t index = 0;  // between entry `index` and `index + 1` of the share list
  bool along_x = true;    // the boundary moves along x (a vertical line)
  ImRect gap;             // the space between the two neighbours
  float span_start = 0;   // start of the first neighbour along the moving axis
  float span_end = 0;     // end of the second
};

struct TileLayout {
  std::vector<TileId> panes;  // panes on screen, depth-first
  std::vector<TabBarLayout> tab_bars;
  std::vector<SeparatorLayout> separators;
};

// Lays the tree out in `area`, writing `tree.rects` afresh (only tiles on screen get one;
// hidden tabs do not). `tab_width` gives a tab's width before any squeezing: tabs wider than
// their bar together share it in proportion. Grid share lists are reset when the column or
// row count changes.
TileLayout layout_tiles(TileTree& tree, ImRect area, const TileMetrics& metrics,
                        const std::function<float(TileId)>& tab_width);

// Columns of a grid of `count` tiles in an area: the count whose cells come nearest a 4:3
// shape (ratio compared on a log scale), fewer columns winning a tie.
std::size_t grid_columns(std::size_t count, ImVec2 size, float gap);

// Lengths of tiles sharing `total` with `gap` between neighbours, in proportion to the
// shares (non-positive or non-finite shares count as 1).
std::vector<float> split_sizes(std::span<const float> shares, float total, float gap);

// Moves a separator so the first neighbour ends at `boundary`, clamped so both neighbours
// keep `min_size`; nothing when they cannot. True when a share changed.
bool drag_separator(TileTree& tree, const SeparatorLayout& separator, float boundary,
                    float min_size);

// The drop a pointer position means while a tab is dragged: over a tab bar, a place among
// its tabs; over a pane, that pane or the tab group showing it, with the zone: an edge when
// the point lies in the outer quarter towards it, else the centre.
std::optional<DropTarget> drop_target_at(const TileTree& tree, const TileLayout& layout,
                                         ImVec2 point);
DropZone zone_in_rect(const ImRect& rect, ImVec2 point);

// The area a drop preview covers: the target's half towards an edge, the whole target for
// the centre, a thin mark between tabs for a tab bar.
ImRect drop_preview_rect(const TileTree& tree, const TileLayout& layout, const DropTarget& target);

}  // namespace vexo::fw
