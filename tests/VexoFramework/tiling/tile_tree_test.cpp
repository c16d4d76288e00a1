// Pure tile-tree operations: the starting grid, rebuilding on a changed pane list, tidying,
// removing and moving tiles.
#include "VexoFramework/tiling/tile_tree.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "VexoFramework/tiling/tile_edit.h"
#include "VexoFramework/tiling/tree_text.h"

namespace vexo::fw {
namespace {

using tiling_test::key;
using tiling_test::tree_of;
using tiling_test::tree_text;

TileId tile_of(const TileTree& tree, std::uint64_t pane) {
  return *find_pane(tree, key(pane));
}

TEST(TileTreeBuild, PanesGoIntoOneGridInOrder) {
  const std::vector<PaneKey> keys{{0, 7}, {1, 0}, {2, 3}};
  TileTree tree = tree_from_panes("tiles#0", keys);
  EXPECT_EQ(tree.id, "tiles#0");
  EXPECT_EQ(tree_text(tree), "G[7,0,3]");
  EXPECT_EQ(tree.container(*tree.root)->kind, ContainerKind::Grid);
  EXPECT_EQ(*tree.pane(pane_tiles(tree)[1]), (PaneKey{1, 0}));

  EXPECT_FALSE(tree_from_panes("t", {}).root);

  // One pane: the grid of one collapses to the pane when tidied.
  TileTree one = tree_from_panes("t", std::vector<PaneKey>{key(4)});
  EXPECT_TRUE(simplify(one));
  EXPECT_EQ(tree_text(one), "4");
  EXPECT_EQ(one.tiles.size(), 1u);
}

TEST(TileTreeBuild, SameListKeepsTheArrangementAChangedOneRebuildsAGrid) {
  std::optional<TileTree> tree;
  std::vector<PaneKey> built_from;
  const std::vector<PaneKey> two{key(1), key(2)};
  EXPECT_TRUE(sync_tree_to_panes(tree, built_from, two, "tiles#1"));
  EXPECT_EQ(tree_text(*tree), "G[1,2]");

  ASSERT_TRUE(move_tile(*tree, tile_of(*tree, 2), {tile_of(*tree, 1), DropZone::Bottom}));
  EXPECT_EQ(tree_text(*tree), "V[1,2]");
  EXPECT_FALSE(sync_tree_to_panes(tree, built_from, two, "tiles#1"));
  EXPECT_EQ(tree_text(*tree), "V[1,2]");

  for (const std::vector<PaneKey>& changed :
       {std::vector<PaneKey>{key(1)}, std::vector<PaneKey>{key(1), {1, 2}},
        std::vector<PaneKey>{key(1), key(3)}, std::vector<PaneKey>{key(2), key(1)}}) {
    std::optional<TileTree> t = tree;
    std::vector<PaneKey> from = built_from;
    EXPECT_TRUE(sync_tree_to_panes(t, from, changed, "tiles#1"));
    EXPECT_EQ(from, changed);
    EXPECT_EQ(t->container(*t->root)->kind, ContainerKind::Grid);
  }
}

TEST(TileTreeSimplify, PrunesCollapsesJoinsAndRepairs) {
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"H[1,V[2]]", "H[1,2]"},          // a container of one gives way to its child
      {"T[1,T[]]", "1"},                // an empty group goes, then the group of one
      {"G[H[],V[1,2]]", "V[1,2]"},      // empty split pruned, grid of one collapsed
      {"V[1,V[2,3],4]", "V[1,2,3,4]"},  // same direction joined
      {"H[1,V[2,3]]", "H[1,V[2,3]]"},   // other direction kept
      {"T[1,2*]", "T[1,2*]"},
  };
  for (const Case& c : cases) {
    TileTree tree = tree_of(c.before);
    simplify(tree);
    EXPECT_EQ(tree_text(tree), c.after) << c.before;
    EXPECT_EQ(
        tree.tiles.size(), pane_tiles(tree).size() +
                               [&] {
                                 std::size_t containers = 0;
                                 for (const auto& [id, t] : tree.tiles)
                                   containers += std::holds_alternative<Container>(t);
                                 return containers;
                               }())
        << c.before;
  }

  // Joining keeps each pane's part of the space: the inner split's shares scale by its own.
  TileTree joined = tree_of("H[1,H[2,3]]");
  Container& inner = *joined.container(parent_of(joined, tile_of(joined, 2))->parent);
  inner.shares = {1.0f, 3.0f};
  simplify(joined);
  const Container& root = *joined.container(*joined.root);
  ASSERT_EQ(root.shares.size(), 3u);
  EXPECT_FLOAT_EQ(root.shares[0], 1.0f);
  EXPECT_FLOAT_EQ(root.shares[1], 0.25f);
  EXPECT_FLOAT_EQ(root.shares[2], 0.75f);

  // Broken share lists and missing children are repaired rather than trusted.
  TileTree broken = tree_of("H[1,2,3]");
  Container& h = *broken.container(*broken.root);
  h.shares = {std::numeric_limits<float>::quiet_NaN(), -1.0f};
  h.children.push_back(999);
  simplify(broken);
  EXPECT_EQ(tree_text(broken), "H[1,2,3]");
  EXPECT_EQ(broken.container(*broken.root)->shares, (std::vector<float>{1, 1, 1}));

  // A hand-made cycle stops at the depth limit instead of recursing without end.
  TileTree cyclic = tree_of("H[1,V[2,3]]");
  cyclic.container(parent_of(cyclic, tile_of(cyclic, 3))->parent)->children.push_back(*cyclic.root);
  simplify(cyclic);
  EXPECT_FALSE(pane_tiles(cyclic).empty());

  // Every pane in a tab group when asked.
  TileTree tabbed = tree_of("H[1,T[2,3]]");
  simplify(tabbed, {.all_panes_must_have_tabs = true});
  EXPECT_EQ(tree_text(tabbed), "H[T[1*],T[2*,3]]");
  EXPECT_FALSE(simplify(tabbed, {.all_panes_must_have_tabs = true}));
}

TEST(TileTreeRemove, RemovingAPaneCollapsesItsContainer) {
  struct Case {
    const char* before;
    std::uint64_t pane;
    const char* after;
  };
  const Case cases[] = {
      {"H[1,V[2,3]]", 2, "H[1,3]"},
      {"G[1,2,3]", 2, "G[1,3]"},
      {"G[1,2]", 1, "2"},
      {"T[1,2*,3]", 2, "T[1,3*]"},  // the next tab shows
      {"T[1,2,3*]", 3, "T[1,2*]"},  // or the one before
      {"5", 5, ""},
  };
  for (const Case& c : cases) {
    TileTree tree = tree_of(c.before);
    EXPECT_TRUE(remove_pane(tree, key(c.pane))) << c.before;
    EXPECT_EQ(tree_text(tree), c.after) << c.before;
    EXPECT_FALSE(find_pane(tree, key(c.pane)));
  }
  TileTree tree = tree_of("H[1,2]");
  EXPECT_FALSE(remove_pane(tree, key(9)));
  EXPECT_FALSE(remove_pane(tree, {1, 1}));  // same id, other kind
  EXPECT_EQ(tree_text(tree), "H[1,2]");

  // The removed share's space goes to the others in proportion.
  TileTree shared = tree_of("H[1,2,3]");
  shared.container(*shared.root)->shares = {1, 2, 3};
  remove_pane(shared, key(2));
  EXPECT_EQ(shared.container(*shared.root)->shares, (std::vector<float>{1, 3}));
}

TEST(TileTreeMove, CentreJoinsTheGroupEdgeSplits) {
  struct Case {
    const char* before;
    std::uint64_t moved;
    std::uint64_t onto;  // a pane; its group when it sits in one
    DropZone zone;
    const char* after;
  };
  const Case cases[] = {
      {"G[1,2,3]", 3, 1, DropZone::Center, "G[T[1,3*],2]"},
      {"G[1,2,3]", 3, 1, DropZone::Left, "G[H[3,1],2]"},
      {"G[1,2,3]", 3, 1, DropZone::Bottom, "G[V[1,3],2]"},
      {"G[1,2]", 2, 1, DropZone::Top, "V[2,1]"},
      {"H[1,2,3]", 3, 1, DropZone::Right, "H[1,3,2]"},
      {"H[T[1,2],3]", 2, 3, DropZone::Center, "H[1,T[3,2*]]"},
      {"H[T[1,2],3]", 3, 1, DropZone::Center, "T[1,2,3*]"},
      {"H[T[1,2],3]", 2, 1, DropZone::Bottom, "H[V[1,2],3]"},  // out of its own group
      {"V[H[1,2],3]", 3, 2, DropZone::Right, "H[1,2,3]"},      // joins the row it lands in
  };
  for (const Case& c : cases) {
    TileTree tree = tree_of(c.before);
    TileId onto = tile_of(tree, c.onto);
    if (const auto up = parent_of(tree, onto);
        up && tree.container(up->parent)->kind == ContainerKind::Tabs) {
      onto = up->parent;
    }
    EXPECT_TRUE(move_tile(tree, tile_of(tree, c.moved), {onto, c.zone})) << c.before;
    EXPECT_EQ(tree_text(tree), c.after) << c.before << " " << c.moved << "→" << c.onto;
  }
}

TEST(TileTreeMove, SplitTakesHalfTheTargetsShare) {
  TileTree tree = tree_of("H[1,2]");
  tree.container(*tree.root)->shares = {2, 6};
  ASSERT_TRUE(move_tile(tree, tile_of(tree, 1), {tile_of(tree, 2), DropZone::Left}));
  // 1 leaves (its share goes with it), then takes half of 2's.
  EXPECT_EQ(tree_text(tree), "H[1,2]");
  EXPECT_EQ(tree.container(*tree.root)->shares, (std::vector<float>{3, 3}));
}

TEST(TileTreeMove, TabBarPlacesAmongTheTabs) {
  struct Case {
    std::uint64_t moved;
    std::size_t index;
    const char* after;
  };
  const Case cases[] = {
      {1, 3, "T[2,3,1*]"}, {3, 0, "T[3*,1,2]"}, {1, 2, "T[2,1*,3]"}, {2, 99, "T[1,3,2*]"}};
  for (const Case& c : cases) {
    TileTree tree = tree_of("T[1,2,3]");
    EXPECT_TRUE(move_tile(tree, tile_of(tree, c.moved), {*tree.root, DropZone::TabBar, c.index}));
    EXPECT_EQ(tree_text(tree), c.after) << c.moved << " at " << c.index;
  }
  // A tab dropped on its own place changes nothing.
  TileTree tree = tree_of("T[1,2*,3]");
  EXPECT_FALSE(move_tile(tree, tile_of(tree, 2), {*tree.root, DropZone::TabBar, 2}));
  EXPECT_EQ(tree_text(tree), "T[1,2*,3]");
}

TEST(TileTreeMove, RefusedMovesLeaveTheTreeAlone) {
  TileTree tree = tree_of("H[T[1,2],V[3,4]]");
  simplify(tree);
  const TileTree before = tree;
  const TileId group = parent_of(tree, tile_of(tree, 1))->parent;
  const TileId column = parent_of(tree, tile_of(tree, 3))->parent;
  EXPECT_FALSE(move_tile(tree, *tree.root, {tile_of(tree, 1), DropZone::Left}));  // the root
  EXPECT_FALSE(move_tile(tree, column, {tile_of(tree, 4), DropZone::Left}));      // into itself
  EXPECT_FALSE(move_tile(tree, tile_of(tree, 1), {tile_of(tree, 1), DropZone::Top}));
  EXPECT_FALSE(move_tile(tree, tile_of(tree, 1), {group, DropZone::Center}));  // already there
  EXPECT_FALSE(move_tile(tree, tile_of(tree, 1), {77, DropZone::Center}));
  EXPECT_FALSE(move_tile(tree, tile_of(tree, 1), {tile_of(tree, 3), DropZone::TabBar}));
  EXPECT_TRUE(same_arrangement(before, tree));

  // A whole container moves as one tab.
  EXPECT_TRUE(move_tile(tree, column, {group, DropZone::Center}));
  EXPECT_EQ(tree_text(tree), "T[1,2,V[3,4]*]");
  EXPECT_STREQ(container_kind_name(tree.container(column)->kind), "Vertical");
}

}  // namespace
}  // namespace vexo::fw
