#pragma once
// The tiling layout widget: a tile tree of panes drawn into a rectangle, with tab bars,
// separators dragged to resize and tabs dragged to rearrange.
//
// Call flow, once per frame inside the window that holds the tiled area:
//
//   // The caller keeps per tab:  std::optional<TileTree> tree;  std::vector<PaneKey> keys;
//   sync_tree_to_panes(tree, keys, panes_now, fmt::format("tiles#{}", tab_index));
//   TileBehavior b{
//       .tile_title = [&](const PaneKey& k) { return title_of(k); },          // tab texts
//       .tile_pane_ui = [&](ImRect r, TileId t, const PaneKey& k) { ... },   // pane bodies
//   };
//   TilesFrame f = draw_tiles(*tree, area, b);
//   f.clicked_pane   → the pane the user pressed a mouse button in (body or tab)
//   f.changed        → the arrangement changed (splits, shares, groups, shown tab)
//   visible_panes(*tree), visible_pane_rects(*tree, tile)  → rectangles of this layout
//   pane_toward(...)  → where Alt+arrow moves a keyboard focus
//   draw_focus_outline(ImGui::GetWindowDrawList(), region)  → from inside the focused pane's
//       body, after its contents (the host window's list lies under the pane windows)
//
// In `draw_tiles`, in order: the tree is tidied; laid out; a tab released after a drag
// is dropped (and the tree laid out again); a grabbed separator follows the pointer; tab
// presses switch the shown tab; then tab bars, separators and the pane bodies are drawn
// (titles and bodies asked for in layout order), and last the drop preview of a drag.
// Each body runs in an ImGui child window covering the pane, so the caller's widgets
// lay out, clip and scroll as in any window; the widget never starts a drag from a body.
//
// By default a pane straight in a split or grid carries no tab (its body shows its own
// title row), so only panes in tab groups can be dragged; `simplify.all_panes_must_have_tabs`
// gives every pane a tab of its own.

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <optional>
#include <string>

#include "VexoFramework/tiling/tile_edit.h"
#include "VexoFramework/tiling/tile_focus.h"
#include "VexoFramework/tiling/tile_layout.h"
#include "VexoFramework/tiling/tile_tree.h"

namespace vexo::fw {

// What the widget asks its caller: the title of a pane's tab (containers show their kind's
// name) and the drawing of a pane's body inside its rectangle.
struct TileBehavior {
  std::function<std::string(const PaneKey&)> tile_title;
  std::function<void(const ImRect& region, TileId tile, const PaneKey& pane)> tile_pane_ui;
};

// The widget's settings, in points; the defaults are the tiled area's.
struct TileOptions {
  float tab_bar_height = 24;
  float gap_width = 1;
  float min_size = 32;
  float tab_title_spacing = 8;
  SimplifyOptions simplify;
};

struct TilesFrame {
  std::optional<TileId> clicked_tile;  // a pane tile pressed this frame
  std::optional<PaneKey> clicked_pane;
  bool changed = false;   // the arrangement differs from the one at the start of the frame
  bool dragging = false;  // a tab is being dragged
};

TilesFrame draw_tiles(TileTree& tree, const ImRect& area, const TileBehavior& behavior,
                      const TileOptions& options = {});

// The options in pixels under the current interface zoom.
TileMetrics tile_metrics(const TileOptions& options);

}  // namespace vexo::fw
