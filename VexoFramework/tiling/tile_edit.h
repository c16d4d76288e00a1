#pragma once
// Pure edits of a tile tree: tidying, removing a pane, and moving a tile onto another
// (centre: into its tab group; edge: a split beside it; tab bar: a tab at a place).
// Every edit ends with `simplify`, so containers left empty or with one child collapse.

#include <cstddef>

#include "VexoFramework/tiling/tile_tree.h"

namespace vexo::fw {

// How the tree is tidied; the defaults are the tiled area's.
struct SimplifyOptions {
  bool prune_empty_tabs = true;
  bool prune_empty_containers = true;
  bool prune_single_child_tabs = true;
  bool prune_single_child_containers = true;
  bool join_nested_linear_containers = true;  // Horizontal in Horizontal, Vertical in Vertical
  bool all_panes_must_have_tabs = false;      // wrap a pane outside a tab group into one
};

// Tidies the tree: drops children that do not exist, prunes and joins as the options say,
// repairs share lists (one positive finite share per child of a split) and forgets tiles
// the root no longer reaches. True when the arrangement changed.
bool simplify(TileTree& tree, const SimplifyOptions& options = {});

// Removes the first tile holding this pane. True when there was one.
bool remove_pane(TileTree& tree, const PaneKey& key, const SimplifyOptions& options = {});

enum class DropZone : std::uint8_t { Center, Left, Right, Top, Bottom, TabBar };

struct DropTarget {
  TileId tile = 0;  // a pane, or a tab group (the group's own box or its tab bar)
  DropZone zone = DropZone::Center;
  std::size_t index = 0;  // TabBar: the place among the group's tabs
  friend bool operator==(const DropTarget&, const DropTarget&) = default;
};

// Moves `moved` (any tile but the root) to the target:
// - Center: into the target's tab group (a pane in a group, or the group itself) as its
//   shown tab; a target outside any group becomes a new group of itself and `moved`;
// - Left/Right/Top/Bottom: beside the target, in the split of that direction holding it
//   (taking half the target's share) or in a new split of the two;
// - TabBar: into the target group at `index`.
// Refused (false, tree untouched) when a tile is missing, `moved` is the root, or the target
// lies within `moved`. True when the arrangement changed.
bool move_tile(TileTree& tree, TileId moved, const DropTarget& target,
               const SimplifyOptions& options = {});

}  // namespace vexo::fw
