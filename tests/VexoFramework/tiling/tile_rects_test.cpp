// Tile trees rebuilt from saved pane places: rows and columns with the sizes they had, the
// slack of title rows and gaps, and places that tile nothing.
#include "VexoFramework/tiling/tile_rects.h"

#include <gtest/gtest.h>

#include <vector>

#include "tree_text.h"

namespace vexo::fw {
namespace {

using tiling_test::tree_text;

PlacedPane placed(std::uint64_t id, float left, float top, float width, float height) {
  return PlacedPane{PaneKey{0, id}, {left, top, width, height}};
}

TEST(TileRects, RowsAndColumnsComeBackWithTheirSizes) {
  struct Case {
    const char* name;
    std::vector<PlacedPane> panes;
    const char* tree;
  };
  const Case cases[] = {
      {"two columns",
       {placed(1, 0, 0.03f, 0.3f, 0.97f), placed(2, 0.31f, 0.03f, 0.69f, 0.97f)},
       "H[1,2]"},
      {"a column beside two rows",
       {placed(2, 0.5f, 0.03f, 0.5f, 0.45f), placed(1, 0, 0.03f, 0.49f, 0.97f),
        placed(3, 0.5f, 0.53f, 0.5f, 0.47f)},
       "H[1,V[2,3]]"},
      {"a grid of four, rows first",
       {placed(1, 0, 0, 0.5f, 0.5f), placed(2, 0.5f, 0, 0.5f, 0.5f), placed(3, 0, 0.5f, 0.5f, 0.5f),
        placed(4, 0.5f, 0.5f, 0.5f, 0.5f)},
       "H[V[1,3],V[2,4]]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto tree = tree_from_pane_rects("t", c.panes);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree_text(*tree), c.tree);
  }
  const auto two = tree_from_pane_rects(
      "t", std::vector{placed(1, 0, 0.03f, 0.3f, 0.97f), placed(2, 0.31f, 0.03f, 0.69f, 0.97f)});
  const Container& root = *two->container(*two->root);
  ASSERT_EQ(root.shares.size(), 2u);
  EXPECT_NEAR(root.shares[0] / (root.shares[0] + root.shares[1]), 0.31f, 1e-5f);
}

TEST(TileRects, PlacesThatDoNotTileGiveNoTree) {
  const std::vector<std::vector<PlacedPane>> cases = {
      {},
      // Overlapping floating windows.
      {placed(1, 0, 0, 0.6f, 0.6f), placed(2, 0.3f, 0.3f, 0.6f, 0.6f)},
      // A pinwheel: no straight cut crosses the area without cutting a pane.
      {placed(1, 0, 0, 0.7f, 0.3f), placed(2, 0.7f, 0, 0.3f, 0.7f),
       placed(3, 0.3f, 0.7f, 0.7f, 0.3f), placed(4, 0, 0.3f, 0.3f, 0.7f),
       placed(5, 0.3f, 0.3f, 0.4f, 0.4f)},
      // A place that is not a rectangle.
      {placed(1, 0, 0, 0.5f, 1), placed(2, 0.5f, 0, 0, 1)},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(tree_from_pane_rects("t", cases[i]));
  }
}

}  // namespace
}  // namespace vexo::fw
