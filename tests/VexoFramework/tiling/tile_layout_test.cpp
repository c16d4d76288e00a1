// Tile geometry: the grid arrangement by pane count, splits by shares with gaps, tab bars,
// separators clamped by the minimum size, drop zones, and the focus moving by direction.
#include "VexoFramework/tiling/tile_layout.h"

#include <gtest/gtest.h>

#include <vector>

#include "VexoFramework/tiling/tile_focus.h"
#include "VexoFramework/tiling/tree_text.h"

namespace vexo::fw {
namespace {

using tiling_test::key;
using tiling_test::tree_of;
using tiling_test::tree_text;

const TileMetrics kMetrics{};  // 24 tab bar, 1 gap, 32 minimum, 8 title spacing

float fixed_tab(TileId) {
  return 50;
}

ImRect rect_of(const TileTree& tree, std::uint64_t pane) {
  return im_rect(tree.rects.at(*find_pane(tree, key(pane))));
}

void expect_rect(const ImRect& r, float x0, float y0, float x1, float y1) {
  EXPECT_FLOAT_EQ(r.Min.x, x0);
  EXPECT_FLOAT_EQ(r.Min.y, y0);
  EXPECT_FLOAT_EQ(r.Max.x, x1);
  EXPECT_FLOAT_EQ(r.Max.y, y1);
}

TEST(TileGrid, PaneCountGivesTheArrangement) {
  struct Case {
    std::size_t panes;
    ImVec2 area;
    std::size_t columns, rows;
  };
  const Case cases[] = {
      {1, {1200, 800}, 1, 1}, {2, {1200, 800}, 2, 1}, {3, {1200, 800}, 2, 2},
      {4, {1200, 800}, 2, 2}, {5, {1200, 800}, 3, 2}, {6, {1200, 800}, 3, 2},
      {7, {1200, 800}, 3, 3}, {9, {1200, 800}, 3, 3}, {2, {600, 1200}, 1, 2},
      {3, {2400, 600}, 3, 1}, {4, {0, 0}, 2, 2},  // no room: a near-square grid
  };
  for (const Case& c : cases) {
    EXPECT_EQ(grid_columns(c.panes, c.area, 1), c.columns) << c.panes;
    std::vector<PaneKey> keys;
    for (std::size_t i = 0; i < c.panes; ++i) keys.push_back(key(i + 1));
    TileTree tree = tree_from_panes("t", keys);
    const TileLayout layout = layout_tiles(tree, ImRect({0, 0}, c.area), kMetrics, fixed_tab);
    EXPECT_EQ(layout.panes.size(), c.panes);
    // No empty cell: the last tile reaches the right edge, and every row is full width.
    if (c.area.x > 0) EXPECT_FLOAT_EQ(rect_of(tree, c.panes).Max.x, c.area.x) << c.panes;
    if (c.panes > 1) {
      const Container& grid = *tree.container(*tree.root);
      EXPECT_EQ(grid.column_shares.size(), c.columns) << c.panes;
      EXPECT_EQ(grid.row_shares.size(), c.rows) << c.panes;
    }
  }

  // Five panes fill rows left to right, one point between cells.
  TileTree tree =
      tree_from_panes("t", std::vector<PaneKey>{key(1), key(2), key(3), key(4), key(5)});
  const TileLayout layout = layout_tiles(tree, ImRect({10, 20}, {1212, 821}), kMetrics, fixed_tab);
  expect_rect(rect_of(tree, 1), 10, 20, 410, 420);
  expect_rect(rect_of(tree, 3), 812, 20, 1212, 420);
  // The last tile takes the empty cell left of it; the boundary it covers stops above it.
  expect_rect(rect_of(tree, 5), 411, 421, 1212, 821);
  ASSERT_EQ(layout.separators.size(), 3u);  // two between columns, one between rows
  EXPECT_FLOAT_EQ(layout.separators[0].gap.Max.y, 821);
  EXPECT_FLOAT_EQ(layout.separators[1].gap.Max.y, 420);
}

TEST(TileLayoutSplits, SharesGapsAndTabBars) {
  TileTree tree = tree_of("H[1,V[T[2,3*],4]]");
  tree.container(*tree.root)->shares = {1, 3};
  const TileLayout layout = layout_tiles(tree, ImRect({0, 0}, {401, 201}), kMetrics, fixed_tab);
  expect_rect(rect_of(tree, 1), 0, 0, 100, 201);
  expect_rect(rect_of(tree, 3), 101, 24, 401, 100);  // below the tab bar
  expect_rect(rect_of(tree, 4), 101, 101, 401, 201);
  EXPECT_FALSE(tree.rects.contains(*find_pane(tree, key(2))));  // a hidden tab has no place
  EXPECT_EQ(layout.panes.size(), 3u);

  ASSERT_EQ(layout.tab_bars.size(), 1u);
  expect_rect(layout.tab_bars[0].bar, 101, 0, 401, 24);
  ASSERT_EQ(layout.tab_bars[0].tabs.size(), 2u);
  expect_rect(layout.tab_bars[0].tabs[1].rect, 151, 0, 201, 24);

  // Tabs wider than their bar share it.
  TileTree narrow = tree_of("T[1,2,3,4]");
  const TileLayout squeezed = layout_tiles(narrow, ImRect({0, 0}, {100, 100}), kMetrics, fixed_tab);
  expect_rect(squeezed.tab_bars[0].tabs[3].rect, 75, 0, 100, 24);

  EXPECT_EQ(split_sizes(std::vector<float>{1, 1, 2}, 402, 1), (std::vector<float>{100, 100, 200}));
  EXPECT_EQ(split_sizes(std::vector<float>{1, 1}, 0.5f, 1), (std::vector<float>{0, 0}));
}

TEST(TileLayoutSplits, SeparatorFollowsTheBoundaryWithinTheMinimumSize) {
  struct Case {
    float boundary;
    float left_width;
  };
  const Case cases[] = {{150, 150}, {10, 32}, {390, 368}, {-1e30f, 32}};
  for (const Case& c : cases) {
    TileTree tree = tree_of("H[1,2]");
    TileLayout layout = layout_tiles(tree, ImRect({0, 0}, {401, 100}), kMetrics, fixed_tab);
    ASSERT_EQ(layout.separators.size(), 1u);
    EXPECT_TRUE(drag_separator(tree, layout.separators[0], c.boundary, 32));
    layout_tiles(tree, ImRect({0, 0}, {401, 100}), kMetrics, fixed_tab);
    EXPECT_NEAR(rect_of(tree, 1).GetWidth(), c.left_width, 1e-3) << c.boundary;
    EXPECT_NEAR(rect_of(tree, 2).Max.x, 401, 1e-3);
  }
  // Too little room for two minimum panes: the split does not move.
  TileTree tight = tree_of("V[1,2]");
  const TileLayout layout = layout_tiles(tight, ImRect({0, 0}, {100, 60}), kMetrics, fixed_tab);
  EXPECT_FALSE(drag_separator(tight, layout.separators[0], 5, 32));
  EXPECT_FALSE(drag_separator(tight, layout.separators[0], std::nanf(""), 1));
}

TEST(TileDrop, PointerPositionGivesTargetAndZone) {
  TileTree tree = tree_of("H[T[1,2],3]");
  const TileLayout layout = layout_tiles(tree, ImRect({0, 0}, {201, 124}), kMetrics, fixed_tab);
  const TileId group = parent_of(tree, *find_pane(tree, key(1)))->parent;
  const TileId three = *find_pane(tree, key(3));
  struct Case {
    ImVec2 point;
    std::optional<DropTarget> target;
  };
  const Case cases[] = {
      {{150, 62}, DropTarget{three, DropZone::Center}},
      {{105, 62}, DropTarget{three, DropZone::Left}},
      {{150, 120}, DropTarget{three, DropZone::Bottom}},
      {{150, 3}, DropTarget{three, DropZone::Top}},
      {{50, 70}, DropTarget{group, DropZone::Center}},  // a pane in a group targets the group
      {{98, 70}, DropTarget{group, DropZone::Right}},
      {{10, 10}, DropTarget{group, DropZone::TabBar, 0}},
      {{80, 10}, DropTarget{group, DropZone::TabBar, 2}},
      {{100.5f, 62}, std::nullopt},  // the gap
      {{500, 62}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drop_target_at(tree, layout, c.point), c.target) << c.point.x << "," << c.point.y;
  }
  const ImRect half = drop_preview_rect(tree, layout, {three, DropZone::Left});
  expect_rect(half, 101, 0, 151, 124);
  const ImRect mark = drop_preview_rect(tree, layout, {group, DropZone::TabBar, 1});
  EXPECT_FLOAT_EQ(mark.GetCenter().x, 50);
}

TEST(TileFocus, VisiblePanesAndMovingTheFocus) {
  TileTree tree = tree_of("G[1,2,T[3,4],5]");
  layout_tiles(tree, ImRect({0, 0}, {1201, 801}), kMetrics, fixed_tab);
  const std::vector<VisiblePane> panes = visible_panes(tree);
  ASSERT_EQ(panes.size(), 4u);  // 4 is a hidden tab
  EXPECT_EQ(panes[2].key, key(3));
  EXPECT_FALSE(visible_pane_rects(tree, *find_pane(tree, key(4))));
  EXPECT_FALSE(visible_pane_rects(tree, *tree.root));  // a container
  EXPECT_FALSE(visible_pane_rects(tree, 999));
  EXPECT_EQ(visible_pane_rects(tree, panes[0].tile)->rect.Max.x, 600);

  // 2 × 2: 1 2 / 3 5.
  struct Case {
    std::size_t from;
    FocusDirection d;
    std::optional<std::size_t> to;
  };
  const Case cases[] = {
      {0, FocusDirection::Right, 1}, {0, FocusDirection::Down, 2},  {0, FocusDirection::Left, {}},
      {0, FocusDirection::Up, {}},   {3, FocusDirection::Up, 1},    {3, FocusDirection::Left, 2},
      {1, FocusDirection::Down, 3},  {9, FocusDirection::Down, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pane_toward(panes, c.from, c.d), c.to) << c.from;
  }
  // Equal scores: the earlier pane wins; a centre within 1 pixel is not beyond.
  const std::vector<VisiblePane> row{{1, key(1), ImRect({0, 100}, {100, 200})},
                                     {2, key(2), ImRect({200, 0}, {300, 100})},
                                     {3, key(3), ImRect({200, 200}, {300, 300})},
                                     {4, key(4), ImRect({0.5f, 0}, {100.5f, 100})}};
  EXPECT_EQ(pane_toward(row, 0, FocusDirection::Right), 1u);
  EXPECT_EQ(pane_toward(row, 0, FocusDirection::Up), 3u);
  EXPECT_EQ(pane_toward(row, 3, FocusDirection::Left), std::nullopt);
}

}  // namespace
}  // namespace vexo::fw
