#pragma once
// The tile tree of a tiled area: panes named by the caller's keys, held in containers that
// split their space (horizontal, vertical, grid) or show one child at a time (tabs).
//
// The tree is plain data owned by the caller (one per tab of the main window). Tiles are
// kept by id in a map; a container lists its children's ids. Ids are never reused within a
// tree, so a drag, a remembered focus or an interface id that names a tile stays valid while the
// tile lives. The rectangles of the last layout and a drag in progress ride along but are
// not part of the arrangement (`same_arrangement` ignores them).

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace vexo::fw {

// A pane as the caller names it: a kind of its own numbering and an id within that kind.
struct PaneKey {
  std::uint32_t kind = 0;
  std::uint64_t id = 0;
  friend bool operator==(const PaneKey&, const PaneKey&) = default;
};

using TileId = std::uint64_t;

// A tile's place on screen in pixels, as the last layout put it.
struct TileRect {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  float width() const { return max_x - min_x; }
  float height() const { return max_y - min_y; }
  friend bool operator==(const TileRect&, const TileRect&) = default;
};

enum class ContainerKind : std::uint8_t { Tabs, Horizontal, Vertical, Grid };

// The text a container's own tab shows when it sits inside a tab group.
const char* container_kind_name(ContainerKind kind);

struct Container {
  ContainerKind kind = ContainerKind::Tabs;
  std::vector<TileId> children;
  // Horizontal and Vertical: one share per child, in child order; sizes follow the shares.
  std::vector<float> shares;
  // Tabs: the child shown; 0 or a tile that is not a child shows the first child.
  TileId active = 0;
  // Grid: children fill rows left to right; the column count is chosen at layout time and
  // these shares are reset whenever it changes.
  std::vector<float> column_shares, row_shares;
  friend bool operator==(const Container&, const Container&) = default;
};

using Tile = std::variant<PaneKey, Container>;

// A tab being dragged: the tile it names.
struct TileDrag {
  TileId tile = 0;
};

// A separator being dragged: the pointer's distance to the boundary when it was grabbed,
// so the boundary follows the pointer without drifting when it is clamped.
struct SeparatorGrab {
  float offset = 0;
};

struct TileTree {
  std::string id;  // interface id of the tree, unique among the trees drawn in one window
  std::map<TileId, Tile> tiles;
  std::optional<TileId> root;
  TileId next_id = 1;

  // Transient: screen rectangles of the tiles laid out by the last draw (panes: their body
  // below any tab bar; containers: their whole area), and the drags in progress.
  std::unordered_map<TileId, TileRect> rects;
  std::optional<TileDrag> drag;
  std::optional<SeparatorGrab> grab;

  TileId insert(Tile tile);
  const Tile* find(TileId id) const;
  Tile* find(TileId id);
  const Container* container(TileId id) const;
  Container* container(TileId id);
  const PaneKey* pane(TileId id) const;
};

// Same tiles, same root: the arrangement a caller would save or compare.
bool same_arrangement(const TileTree& a, const TileTree& b);

// The tree the tiled area starts from: one pane tile per key, in order, all in one grid at
// the root. No keys: an empty tree.
TileTree tree_from_panes(std::string id, std::span<const PaneKey> panes);

// Keeps `tree` built from `panes`: builds it when there is none and rebuilds it as a fresh
// grid when the list differs from `built_from` (length, kinds or ids; a kind whose id does
// not matter should be given id 0). While the list is the same the user's arrangement stays.
// True when the tree was (re)built.
bool sync_tree_to_panes(std::optional<TileTree>& tree, std::vector<PaneKey>& built_from,
                        std::span<const PaneKey> panes, const std::string& id);

// The container holding a tile and the tile's place in it; none for the root or a stray.
struct ParentSlot {
  TileId parent = 0;
  std::size_t index = 0;
};
std::optional<ParentSlot> parent_of(const TileTree& tree, TileId tile);

// The first tile holding this pane, in depth-first order from the root.
std::optional<TileId> find_pane(const TileTree& tree, const PaneKey& key);

// Pane tiles reachable from the root, depth-first in child order (hidden tabs included).
std::vector<TileId> pane_tiles(const TileTree& tree);

// Whether `tile` is `ancestor` or lies below it.
bool is_within(const TileTree& tree, TileId tile, TileId ancestor);

// The child a tab group shows (its active one, else its first); 0 when it has none.
TileId shown_child(const Container& tabs);

// Deepest nesting the walks follow; a tree built through these functions never nears it,
// and a hand-made cyclic one stops there instead of recursing without end.
inline constexpr int kMaxTileDepth = 64;

}  // namespace vexo::fw
