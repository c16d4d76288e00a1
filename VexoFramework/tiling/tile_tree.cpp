/*
 * Keeps tiles in a map by id; containers name their children by id, and the root says where the
 * arrangement starts. No tile stores its parent, so `parent_of` searches all containers, including
 * any the root does not reach. The pane searches use `walk` from the root instead and see only
 * what it reaches.
 */
#include "VexoFramework/tiling/tile_tree.h"

#include <algorithm>

namespace vexo::fw {

const char* container_kind_name(ContainerKind kind) {
  switch (kind) {
    case ContainerKind::Tabs:
      return "Tabs";
    case ContainerKind::Horizontal:
      return "Horizontal";
    case ContainerKind::Vertical:
      return "Vertical";
    case ContainerKind::Grid:
      return "Grid";
  }
  return "Tabs";
}

// The counter only moves forward here, so an id once handed out is not given to a later insert.
TileId TileTree::insert(Tile tile) {
  const TileId id = next_id++;
  tiles.emplace(id, std::move(tile));
  return id;
}

const Tile* TileTree::find(TileId id) const {
  const auto it = tiles.find(id);
  return it == tiles.end() ? nullptr : &it->second;
}

Tile* TileTree::find(TileId id) {
  const auto it = tiles.find(id);
  return it == tiles.end() ? nullptr : &it->second;
}

const Container* TileTree::container(TileId id) const {
  const Tile* t = find(id);
  return t ? std::get_if<Container>(t) : nullptr;
}

Container* TileTree::container(TileId id) {
  Tile* t = find(id);
  return t ? std::get_if<Container>(t) : nullptr;
}

const PaneKey* TileTree::pane(TileId id) const {
  const Tile* t = find(id);
  return t ? std::get_if<PaneKey>(t) : nullptr;
}

// Ids count: two trees of the same shape but with differently numbered tiles are not equal. Stored
// rectangles are ignored, so a new layout alone makes no difference.
bool same_arrangement(const TileTree& a, const TileTree& b) {
  return a.root == b.root && a.tiles == b.tiles;
}

TileTree tree_from_panes(std::string id, std::span<const PaneKey> panes) {
  TileTree tree;
  tree.id = std::move(id);
  if (panes.empty()) return tree;
  Container grid{.kind = ContainerKind::Grid};
  for (const PaneKey& key : panes) grid.children.push_back(tree.insert(key));
  tree.root = tree.insert(std::move(grid));
  return tree;
}

bool sync_tree_to_panes(std::optional<TileTree>& tree, std::vector<PaneKey>& built_from,
                        std::span<const PaneKey> panes, const std::string& id) {
  // Compares with the list the tree was built from, not with its present panes, so moves made
  // since then survive while the list stays the same. Any change to the list, even of order alone,
  // rebuilds the grid and loses them.
  if (tree && std::ranges::equal(built_from, panes)) return false;
  tree = tree_from_panes(id, panes);
  built_from.assign(panes.begin(), panes.end());
  return true;
}

std::optional<ParentSlot> parent_of(const TileTree& tree, TileId tile) {
  for (const auto& [id, t] : tree.tiles) {
    const auto* c = std::get_if<Container>(&t);
    if (!c) continue;
    const auto it = std::ranges::find(c->children, tile);
    if (it != c->children.end()) {
      return ParentSlot{id, static_cast<std::size_t>(it - c->children.begin())};
    }
  }
  return std::nullopt;
}

namespace {

// Visits a parent before its children and, unlike the layout, enters hidden tabs too. The depth
// limit ends it even if containers form a loop.
template <typename Visit>
void walk(const TileTree& tree, TileId tile, int depth, const Visit& visit) {
  const Tile* t = tree.find(tile);
  if (!t || depth > kMaxTileDepth) return;
  visit(tile, *t);
  if (const auto* c = std::get_if<Container>(t)) {
    for (TileId child : c->children) walk(tree, child, depth + 1, visit);
  }
}

}  // namespace

std::optional<TileId> find_pane(const TileTree& tree, const PaneKey& key) {
  for (TileId id : pane_tiles(tree)) {
    // `pane_tiles` returns only ids that hold panes, so the pointer is not null here.
    if (*tree.pane(id) == key) return id;
  }
  return std::nullopt;
}

std::vector<TileId> pane_tiles(const TileTree& tree) {
  std::vector<TileId> out;
  if (!tree.root) return out;
  walk(tree, *tree.root, 0, [&](TileId id, const Tile& t) {
    if (std::holds_alternative<PaneKey>(t)) out.push_back(id);
  });
  return out;
}

// A tile counts as within itself, since the walk visits the ancestor first.
bool is_within(const TileTree& tree, TileId tile, TileId ancestor) {
  bool found = false;
  walk(tree, ancestor, 0, [&](TileId id, const Tile&) { found = found || id == tile; });
  return found;
}

TileId shown_child(const Container& tabs) {
  if (tabs.children.empty()) return 0;
  // An `active` that is no longer a child falls back to the first tab without being corrected in
  // the container.
  if (std::ranges::find(tabs.children, tabs.active) != tabs.children.end()) return tabs.active;
  return tabs.children.front();
}

}  // namespace vexo::fw
