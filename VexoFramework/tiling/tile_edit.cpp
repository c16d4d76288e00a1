/*
 * Edits a tile tree by removing or moving tiles, then brings it back to a tidy form. remove_pane
 * and move_tile first make a plain structural change that may leave empty or single-child
 * containers behind, and simplify cleans up after them. Tidying rebuilds each container from its
 * children upwards, then drops tiles the root no longer reaches and their rectangles. Children and
 * shares run in parallel in horizontal and vertical containers, so every insertion or removal has
 * to touch both.
 */
#include "VexoFramework/tiling/tile_edit.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace vexo::fw {
namespace {

bool is_linear(ContainerKind k) {
  return k == ContainerKind::Horizontal || k == ContainerKind::Vertical;
}

// Restores one usable share per child. Missing, non-finite, zero or negative shares become 1, so
// the sum is positive and can be divided by. Other kinds of container carry no shares.
void repair_shares(Container& c) {
  if (!is_linear(c.kind)) {
    c.shares.clear();
    return;
  }
  c.shares.resize(c.children.size(), 1.0f);
  for (float& s : c.shares) {
    if (!std::isfinite(s) || s <= 0) s = 1.0f;
  }
}

// Tidies a tree depth first. Each call returns the tile that should stand in the parent's list,
// which can differ from the one passed in when a container was collapsed or a pane was wrapped.
struct Simplifier {
  TileTree& tree;
  const SimplifyOptions& o;
  std::unordered_set<TileId> open{};  // containers being tidied: a tile met again is a cycle

  TileId wrap_in_tabs(TileId pane) {
    return tree.insert(Container{.kind = ContainerKind::Tabs, .children = {pane}, .active = pane});
  }

  // The tile that takes `id`'s place under a parent (a tab group or not); none when pruned.
  std::optional<TileId> run(TileId id, bool in_tabs, int depth) {
    Tile* t = tree.find(id);
    // A missing tile, one nested too deeply or one that is its own ancestor is dropped from its
    // parent's list.
    if (!t || depth > kMaxTileDepth || open.contains(id)) return std::nullopt;
    if (std::holds_alternative<PaneKey>(*t)) {
      if (o.all_panes_must_have_tabs && !in_tabs) return wrap_in_tabs(id);
      return id;
    }
    Container& c = std::get<Container>(*t);  // map nodes stay put while tiles are added
    open.insert(id);
    repair_shares(c);
    const bool linear = is_linear(c.kind);
    std::vector<TileId> kids;
    std::vector<float> shares;
    for (std::size_t i = 0; i < c.children.size(); ++i) {
      const std::optional<TileId> r = run(c.children[i], c.kind == ContainerKind::Tabs, depth + 1);
      if (!r) continue;
      Container* inner = tree.container(*r);
      if (linear && o.join_nested_linear_containers && inner && inner->kind == c.kind) {
        repair_shares(*inner);
        float sum = 0;
        for (float s : inner->shares) sum += s;
        for (std::size_t j = 0; j < inner->children.size(); ++j) {
          kids.push_back(inner->children[j]);
          // The joined children divide the share of the container they replace: a share of 2 with
          // inner shares 1 and 3 gives 0.5 and 1.5, so the siblings keep their proportions.
          shares.push_back(c.shares[i] * inner->shares[j] / sum);
        }
        if (c.active == *r) c.active = 0;
        // The inner container is erased only after its children and shares have been copied out.
        tree.tiles.erase(*r);
        continue;
      }
      // The child may have been replaced by another tile, so the active mark follows the
      // replacement.
      if (c.active == c.children[i]) c.active = *r;
      kids.push_back(*r);
      if (linear) shares.push_back(c.shares[i]);
    }
    // The set holds only the path from the root to the current tile, so the tile leaves it once
    // its children are done.
    open.erase(id);
    c.children = std::move(kids);
    c.shares = std::move(shares);
    const bool tabs = c.kind == ContainerKind::Tabs;
    if (c.children.empty() && (tabs ? o.prune_empty_tabs : o.prune_empty_containers)) {
      tree.tiles.erase(id);
      return std::nullopt;
    }
    if (c.children.size() == 1 &&
        (tabs ? o.prune_single_child_tabs : o.prune_single_child_containers)) {
      const TileId only = c.children.front();
      // A tab group around a lone pane is kept when every pane must have tabs, since removing it
      // would break that rule.
      const bool keep = tabs && o.all_panes_must_have_tabs && tree.pane(only);
      if (!keep) {
        tree.tiles.erase(id);
        if (o.all_panes_must_have_tabs && !in_tabs && tree.pane(only)) return wrap_in_tabs(only);
        return only;
      }
    }
    return id;
  }
};

// Walks from the root with an explicit stack. Inserting into the reached set fails for a tile
// already seen, which ends loops; with no root, every tile is dropped.
void forget_unreachable(TileTree& tree) {
  std::unordered_set<TileId> reached;
  std::vector<std::pair<TileId, int>> stack;
  if (tree.root) stack.emplace_back(*tree.root, 0);
  while (!stack.empty()) {
    const auto [id, depth] = stack.back();
    stack.pop_back();
    if (depth > kMaxTileDepth || !reached.insert(id).second) continue;
    if (const Container* c = tree.container(id)) {
      for (TileId child : c->children) stack.emplace_back(child, depth + 1);
    }
  }
  std::erase_if(tree.tiles, [&](const auto& entry) { return !reached.contains(entry.first); });
}

// Takes a tile out of its container without tidying; the root is left alone.
void detach(TileTree& tree, TileId tile) {
  const std::optional<ParentSlot> slot = parent_of(tree, tile);
  if (!slot) return;
  Container& p = *tree.container(slot->parent);
  p.children.erase(p.children.begin() + static_cast<std::ptrdiff_t>(slot->index));
  if (slot->index < p.shares.size()) {
    p.shares.erase(p.shares.begin() + static_cast<std::ptrdiff_t>(slot->index));
  }
  if (p.active == tile) {
    // The next sibling becomes active, or the new last one when the tail was removed: taking B
    // from A, B, C activates C, and taking C activates B.
    p.active = p.children.empty() ? 0 : p.children[std::min(slot->index, p.children.size() - 1)];
  }
}

// Puts `with` where `old` stood: `slot` is old's place, looked up before `with` (which may
// hold `old`) was added.
void replace(TileTree& tree, const std::optional<ParentSlot>& slot, TileId old, TileId with) {
  if (slot) {
    Container& p = *tree.container(slot->parent);
    p.children[slot->index] = with;
    if (p.active == old) p.active = with;
  } else if (tree.root == old) {
    tree.root = with;
  }
}

}  // namespace

// Reports whether the tiles or the root changed, judged against copies taken at the start.
// Rectangles are cleaned last, as the test needs the final tile set, and do not count as a change.
bool simplify(TileTree& tree, const SimplifyOptions& options) {
  const auto before_tiles = tree.tiles;
  const auto before_root = tree.root;
  if (tree.root) tree.root = Simplifier{tree, options}.run(*tree.root, false, 0);
  forget_unreachable(tree);
  for (auto it = tree.rects.begin(); it != tree.rects.end();) {
    it = tree.tiles.contains(it->first) ? std::next(it) : tree.rects.erase(it);
  }
  return before_root != tree.root || before_tiles != tree.tiles;
}

bool remove_pane(TileTree& tree, const PaneKey& key, const SimplifyOptions& options) {
  const std::optional<TileId> tile = find_pane(tree, key);
  if (!tile) return false;
  // The root has no parent to be detached from, so the tree is emptied instead.
  if (tree.root == *tile) {
    tree.root.reset();
  } else {
    detach(tree, *tile);
  }
  tree.tiles.erase(*tile);
  simplify(tree, options);
  return true;
}

bool move_tile(TileTree& tree, TileId moved, const DropTarget& target,
               const SimplifyOptions& options) {
  if (!tree.find(moved) || !tree.find(target.tile) || tree.root == moved) return false;
  // Dropping a container inside itself would cut it off from the root and form a cycle.
  if (is_within(tree, target.tile, moved)) return false;
  const std::optional<ParentSlot> from = parent_of(tree, moved);
  if (!from) return false;
  const TileTree before = tree;

  if (target.zone == DropZone::Center || target.zone == DropZone::TabBar) {
    std::optional<TileId> group;
    if (const Container* c = tree.container(target.tile); c && c->kind == ContainerKind::Tabs) {
      group = target.tile;
    } else if (target.zone == DropZone::Center) {
      if (const auto up = parent_of(tree, target.tile)) {
        if (tree.container(up->parent)->kind == ContainerKind::Tabs) group = up->parent;
      }
    } else {
      return false;  // a tab bar belongs to a tab group
    }
    if (group && target.zone == DropZone::Center && from->parent == *group) return false;
    std::size_t index = target.index;
    // Detaching shifts later siblings down by one. Moving A to index 2 in A, B, C leaves B, C and
    // an index of 1, giving B, A, C.
    if (group && from->parent == *group && from->index < index) --index;
    // Nothing is tidied yet, as pruning at this point could erase the target or the group still in
    // use.
    detach(tree, moved);
    if (group) {
      Container& g = *tree.container(*group);
      if (target.zone == DropZone::Center) index = g.children.size();
      index = std::min(index, g.children.size());
      g.children.insert(g.children.begin() + static_cast<std::ptrdiff_t>(index), moved);
      g.active = moved;
    } else {
      // Looked up after the detach, which may have shifted the target's index.
      const std::optional<ParentSlot> slot = parent_of(tree, target.tile);
      const TileId tabs = tree.insert(Container{
          .kind = ContainerKind::Tabs, .children = {target.tile, moved}, .active = moved});
      replace(tree, slot, target.tile, tabs);
    }
  } else {
    if (const Container* c = tree.container(target.tile);
        c && c->children.size() == 1 && c->children.front() == moved) {
      return false;  // beside itself
    }
    const ContainerKind dir = target.zone == DropZone::Left || target.zone == DropZone::Right
                                  ? ContainerKind::Horizontal
                                  : ContainerKind::Vertical;
    const bool after = target.zone == DropZone::Right || target.zone == DropZone::Bottom;
    detach(tree, moved);
    const std::optional<ParentSlot> slot = parent_of(tree, target.tile);
    Container* p = slot ? tree.container(slot->parent) : nullptr;
    if (p && p->kind == dir) {
      repair_shares(*p);
      // The target gives up half its share to the newcomer, so the other siblings keep their
      // sizes: a share of 2 becomes 1 and 1.
      const float half = p->shares[slot->index] * 0.5f;
      p->shares[slot->index] = half;
      const auto at = static_cast<std::ptrdiff_t>(slot->index + (after ? 1 : 0));
      p->children.insert(p->children.begin() + at, moved);
      p->shares.insert(p->shares.begin() + at, half);
    } else {
      // With no parent running in the wanted direction, a new two-way split takes the target's
      // place and its share, divided equally inside.
      Container split{.kind = dir, .shares = {1.0f, 1.0f}};
      split.children =
          after ? std::vector<TileId>{target.tile, moved} : std::vector<TileId>{moved, target.tile};
      const TileId id = tree.insert(std::move(split));
      replace(tree, slot, target.tile, id);
    }
  }
  simplify(tree, options);
  // A move can tidy back into the layout it started from, so the result is compared with the copy
  // instead of assuming a change.
  return !same_arrangement(before, tree);
}

}  // namespace vexo::fw
