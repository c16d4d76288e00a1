/*
 * Checks window placement, snapping, pane choice, focus moves and the handling of window requests
 * without drawing a frame. The layout and pane tests pass plain rectangles or pane lists and
 * compare what comes back. The request tests instead set optional fields on the windows of an
 * AppState, call apply_window_requests, and read the outcome from the same state, since the call
 * changes it in place. Repeated calls on one state keep the earlier results, so the later checks
 * build on the steps before them.
 */
#include <gtest/gtest.h>

#include "session/layout/central_panes.h"
#include "session/layout/window_requests.h"
#include "session/view/floating_layout.h"

namespace vexo {
namespace {

const ScreenRect kArea{0, 0, 1000, 600};

// Six cells in a 1000 by 600 area give three columns 1000/3 wide and two rows 300 high. The margin
// comes off a cell's size and not its position, so the third cell still starts at 2000/3.
TEST(FloatingLayout, GridOfFiveWindowsAndTheMapIsThreeByTwo) {
  const auto cells = grid_placements(6, kArea, WindowMargins{16, 16});
  ASSERT_EQ(cells.size(), 6u);
  EXPECT_FLOAT_EQ(cells[2].position.x, 2000.0f / 3.0f);
  EXPECT_FLOAT_EQ(cells[5].position.y, 300.0f);  // the map takes the sixth cell
  EXPECT_FLOAT_EQ(cells[0].size.x, 1000.0f / 3.0f - 16.0f);
  EXPECT_TRUE(grid_placements(0, kArea, {}).empty());
}

// Relative values are left, top, width and height as fractions of the area, so 0.5 of 1000 puts
// the left edge at 500.
TEST(FloatingLayout, RelativeRectanglesFollowTheAreaAndKeepAFloorSize) {
  const RelativeRect r{0.5f, 0.25f, 0.25f, 0.5f};
  const OuterRect big = outer_from_relative(r, kArea);
  EXPECT_FLOAT_EQ(big.left, 500);
  EXPECT_FLOAT_EQ(big.height(), 300);
  const RelativeRect back = relative_from_outer(big, kArea);
  EXPECT_FLOAT_EQ(back[2], 0.25f);
  // One percent of the area would be 10 by 6, so the floor of 60 by 40 applies.
  const OuterRect tiny = outer_from_relative(RelativeRect{0, 0, 0.01f, 0.01f}, kArea);
  EXPECT_FLOAT_EQ(tiny.width(), 60);
  EXPECT_FLOAT_EQ(tiny.height(), 40);
  // With no earlier area there is nothing to compare, which counts as unchanged. A shift of 0.3 is
  // tolerated, while one whole point is a change.
  EXPECT_FALSE(area_changed(std::nullopt, kArea));
  EXPECT_FALSE(area_changed(ScreenRect{0.3f, 0, 1000, 600}, kArea));
  EXPECT_TRUE(area_changed(ScreenRect{0, 0, 999, 600}, kArea));
}

TEST(FloatingLayout, DraggedWindowSnapsToTheNearestEdgeFirstInOrderOnTies) {
  const OuterRect other{100, 100, 300, 300};
  const SnapEdges edges = snap_edges(kArea, std::span(&other, 1));
  // Left edge 6 points right of the other window's right edge: flush against it.
  auto snapped = snap_dragged(OuterRect{306, 400, 406, 500}, edges);
  ASSERT_TRUE(snapped);
  EXPECT_FLOAT_EQ(snapped->x, 300);
  // The top at 400 and bottom at 500 are 100 or more from any horizontal edge, so y stays while x
  // snaps.
  EXPECT_FLOAT_EQ(snapped->y, 400);
  // Equidistant from the area's left (0) and the other's left (100 - 5 = 95 … ): area first.
  auto tie = snap_dragged(OuterRect{5, 400, 95, 500}, edges);
  ASSERT_TRUE(tie);
  EXPECT_FLOAT_EQ(tie->x, 0);
  EXPECT_FALSE(snap_dragged(OuterRect{500, 400, 600, 500}, edges));
}

TEST(FloatingLayout, ResizeSnapsItsRightEdgeButNeverBelowTheFloor) {
  const OuterRect other{400, 0, 600, 200};
  const SnapEdges edges = snap_edges(kArea, std::span(&other, 1));
  const OuterRect expected{100, 300, 300, 400};
  // The right edge at 395 is 5 short of the other window's left at 400. Snapping makes the outer
  // width 400 - 100 = 300, and the returned size leaves out the margin of 10.
  auto p = snap_resized(OuterRect{100, 300, 395, 400}, expected, edges, WindowMargins{10, 10});
  ASSERT_TRUE(p);
  EXPECT_FLOAT_EQ(p->size.x, 300 - 10);
  // Shrunk below 60 wide next to an edge: no snap.
  const OuterRect small_expected{100, 300, 200, 400};
  const OuterRect edge_near{150, 0, 160, 10};
  const SnapEdges near = snap_edges(kArea, std::span(&edge_near, 1));
  // The right edge at 148 is 2 from the edge at 150, but snapping there would leave a width of 50,
  // under the floor of 60.
  EXPECT_FALSE(snap_resized(OuterRect{100, 300, 148, 400}, small_expected, near, {}));
}

TEST(CentralPanes, PresetsKeepTheirPanesOrAllWhenNone) {
  const std::vector<PaneRef> panes = {{kPanePlot, 1}, {kPanePlot, 2}, {kPaneMap, 0}};
  const WindowKinds kinds = program_window_kinds();
  EXPECT_EQ(preset_panes(kinds, panes, LayoutPreset::Graphs).size(), 2u);
  EXPECT_EQ(preset_panes(kinds, panes, LayoutPreset::Map).size(), 1u);
  EXPECT_EQ(preset_panes(kinds, panes, LayoutPreset::Video).size(), 3u);  // no view: everything
  EXPECT_EQ(preset_panes(kinds, panes, LayoutPreset::VideoGraphs).size(), 2u);
  // The map's id is ignored in the comparison, whereas plots with different ids are different
  // panes.
  EXPECT_TRUE(same_panes(std::vector<PaneRef>{{kPaneMap, 7}}, std::vector<PaneRef>{{kPaneMap, 0}}));
  EXPECT_FALSE(
      same_panes(std::vector<PaneRef>{{kPanePlot, 7}}, std::vector<PaneRef>{{kPanePlot, 8}}));
}

TEST(CentralPanes, FocusMovesToTheNearestPaneAlongTheAxis) {
  // 2 × 2 grid: 1 2 / 3 4.
  const std::vector<PaneRect> rects = {{{kPanePlot, 1}, 0, 0, 100, 100},
                                       {{kPanePlot, 2}, 100, 0, 200, 100},
                                       {{kPanePlot, 3}, 0, 100, 100, 200},
                                       {{kPanePlot, 4}, 100, 100, 200, 200}};
  // The last two arguments are the step in x and y, with y growing downwards, so (0, 1) goes from
  // pane 1 to pane 3.
  EXPECT_EQ(move_pane_focus(rects, {kPanePlot, 1}, 1, 0)->id, 2u);
  EXPECT_EQ(move_pane_focus(rects, {kPanePlot, 1}, 0, 1)->id, 3u);
  EXPECT_EQ(move_pane_focus(rects, {kPanePlot, 3}, 1, 0)->id, 4u);
  // Pane 2 is in the last column: focus does not wrap round, and the result is empty.
  EXPECT_FALSE(move_pane_focus(rects, {kPanePlot, 2}, 1, 0));
}

TEST(WindowRequests, ZoomAllNeedsARangeButAlwaysMovesTheCursor) {
  AppState s;
  PlotWindow w;
  w.view_start = 1;
  w.view_end = 2;
  // A range of zero length still places the cursor at 5 but leaves no undo step.
  w.zoom_all_request = XRange{5, 5};
  s.view.windows.push_back(w);
  apply_window_requests(s.loaded, s.compare, s.view, s.analysis.lap_config, s.status);
  EXPECT_TRUE(s.view.windows[0].zoom_undo.empty());
  EXPECT_EQ(s.loaded.cursor_time, 5.0);
  s.view.windows[0].zoom_all_request = XRange{3, 9};
  apply_window_requests(s.loaded, s.compare, s.view, s.analysis.lap_config, s.status);
  ASSERT_EQ(s.view.windows[0].zoom_undo.size(), 1u);
  EXPECT_EQ(s.view.windows[0].pending_x_range, (XRange{3, 9}));
  EXPECT_FALSE(s.view.windows[0].zoom_all_request);
  // The shared range holds what the window was showing, 1 to 2, and not the range still pending.
  EXPECT_EQ(s.view.shared_x_range, (XRange{1, 2}));
}

TEST(WindowRequests, TimeRangeOfTheLastWindowZoomsTimeWindowsWithoutMovingTheCursor) {
  AppState s;
  s.loaded.cursor_time = 42.0;
  PlotWindow time_w, report_a, report_b;
  time_w.view_start = 1;
  time_w.view_end = 2;
  report_a.kind = report_b.kind = PlotKind::LapReport;
  report_a.pending_time_range = XRange{10, 20};
  report_b.pending_time_range = XRange{30, 40};
  s.view.windows = {time_w, report_a, report_b};
  apply_window_requests(s.loaded, s.compare, s.view, s.analysis.lap_config, s.status);
  // Both reports ask in the same pass and the later window wins, yet the time window gets a single
  // undo step. Both requests are cleared, including the one that lost.
  EXPECT_EQ(s.view.windows[0].pending_x_range, (XRange{30, 40}));
  EXPECT_EQ(s.view.windows[0].zoom_undo.size(), 1u);
  EXPECT_FALSE(s.view.windows[1].pending_time_range || s.view.windows[2].pending_time_range);
  EXPECT_FALSE(s.view.windows[1].pending_x_range);  // only time windows follow
  EXPECT_EQ(s.view.shared_x_range, (XRange{30, 40}));
  EXPECT_EQ(s.loaded.cursor_time, 42.0);
  // An empty span changes nothing.
  s.view.windows[1].pending_time_range = XRange{5, 5};
  apply_window_requests(s.loaded, s.compare, s.view, s.analysis.lap_config, s.status);
  EXPECT_EQ(s.view.windows[0].zoom_undo.size(), 1u);
}

TEST(WindowRequests, CutsLandInSessionTimeSortedAndBeyondTheJoinedEndAtItsEnd) {
  AppState s;
  // Each segment is session start, session end and joined start. Joined time 70 is 10 into the
  // second segment, giving 300 + 10 = 310. The joined time ends at 60 + 50 = 110, so 500 is held
  // to the session end, 350.
  s.loaded.joined_segments = {{100, 160, 0}, {300, 350, 60}};
  PlotWindow a, b;
  a.pending_lap_cut = 70;
  b.pending_lap_cut = 500;
  s.view.windows = {a, b};
  s.analysis.lap_config.manual = {320};
  apply_window_requests(s.loaded, s.compare, s.view, s.analysis.lap_config, s.status);
  EXPECT_EQ(s.analysis.lap_config.manual, (std::vector<double>{310, 320, 350}));
}

}  // namespace
}  // namespace vexo
