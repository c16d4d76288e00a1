// Time windows in headless frames: a dropped channel draws, the right-button box zooms
// without opening the menu, the pointer and the keys move the cursor, and two time windows
// share their range.

#include <gtest/gtest.h>

#include <cmath>

#include "VexoFramework/color.h"
#include "VexoFramework/plot/plot_store.h"
#include "plot_model/time/curve_decimation.h"
#include "plot_view/time_window_fixture.h"
#include "testing/plot_window_cursor.h"

namespace vexo {
namespace {

using testing::TimeWindows;

// Swings between -50 and 50 with a period of about 628 samples (2π / 0.01), so 10001 samples hold
// roughly 16 swings.
std::vector<double> wave(std::size_t n) {
  std::vector<double> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = std::sin(static_cast<double>(i) * 0.01) * 50.0;
  return v;
}

// 100 s at 100 Hz, two channels.
Dataset frames_session() {
  // 10001 samples, not 10000, put the last one at 100.0 s, which is the end of the full view the
  // tests compare with.
  return testing::session_of(10001, 0.01, {{"speed", wave(10001)}, {"rpm", testing::ramp(10001)}});
}

const ImVec2 kOrigin{20, 20};
// Points well inside the plot of a window placed at kOrigin.
constexpr float kPlotY = 250.0f;

TEST(TimeWindowFrames, ChannelDroppedFromADragSourceBecomesADrawnCurve) {
  TimeWindows t(frames_session());
  PlotWindow& w = t.add({}, kOrigin);
  const std::size_t channel = 1;
  ImVec2 source{};
  // Stands in for the fixture's own view, so the drag source and the plot window are drawn in the
  // same frame, as a drop between them needs.
  const auto body = [&] {
    ImGui::SetNextWindowPos({900, 700});
    ImGui::Begin("channels");
    ImGui::Button("rpm");
    // The button's place is known only once it has been laid out, so one frame has to run before
    // the pointer can move to it; the 4 pixels put the press inside the button.
    source = ImGui::GetItemRectMin() + ImVec2{4, 4};
    if (ImGui::BeginDragDropSource()) {
      ImGui::SetDragDropPayload(kChannelPayloadType, &channel, sizeof channel);
      ImGui::EndDragDropSource();
    }
    ImGui::End();
    testing::show_plot_window_at(w, FrameContext{}, t.data, t.cursor, {0, 0, 1280, 800});
  };
  t.ui.frame(body);
  t.ui.mouse_move(source);
  t.ui.frame(body);
  t.ui.mouse_down(0);
  t.ui.frame(body);
  // The first step already leaves the button, which turns the press into a drag, and the last one
  // ends over the plot, where the release must happen.
  for (float x : {700.0f, 500.0f, 400.0f}) {
    t.ui.mouse_move({x, kPlotY});
    t.ui.frame(body);
  }
  t.ui.mouse_up(0);
  // ImGui delivers a payload in the frame that sees the button released, so the curve exists only
  // after this one.
  t.ui.frame(body);
  ASSERT_EQ(w.curves.size(), 1u);
  EXPECT_EQ(w.curves[0].channel, channel);
  EXPECT_EQ(w.curves[0].color,
            (CurveColor{fw::current_palette().series[0].r, fw::current_palette().series[0].g,
                        fw::current_palette().series[0].b, fw::current_palette().series[0].a}));
  t.ui.mouse_move({-100, -100});
  t.ui.frames(2, body);
  // The whole recording is shown and the curve's line is drawn from its decimation cache.
  EXPECT_DOUBLE_EQ(w.view_start, 0.0);
  EXPECT_DOUBLE_EQ(w.view_end, 100.0);
  auto cache = w.curves[0].decimation.try_borrow();
  ASSERT_TRUE(cache);
  EXPECT_TRUE((*cache)->valid);
  const ImU32 colour = fw::to_im_u32(fw::current_palette().series[0]);
  // Other items may share the series colour, so the count is compared with one taken while the
  // curve is hidden; the difference is what the curve itself drew.
  const std::size_t drawn = t.ui.count_vertices(colour);
  w.curves[0].hidden = true;
  t.ui.frames(2, body);
  EXPECT_GT(drawn, t.ui.count_vertices(colour) + 200);
}

TEST(TimeWindowFrames, RightDragZoomsTheBoxWithoutOpeningTheMenuAndCtrlZUndoes) {
  for (const bool right_to_left : {false, true}) {
    TimeWindows t(frames_session());
    PlotWindow& w = t.add({0}, kOrigin);
    t.frames(2);
    const ImVec2 a{300, kPlotY}, b{500, kPlotY};
    // The box is 200 pixels wide on a plot of about 698 (760 less the 62-pixel scale margin), so
    // it spans about 28.7 of the 100 s, in either direction of the drag.
    t.drag(1, right_to_left ? b : a, right_to_left ? a : b);
    t.frames(2);
    EXPECT_FALSE(t.menu_open());
    EXPECT_EQ(w.zoom_undo.size(), 1u);
    const double width = w.view_end - w.view_start;
    EXPECT_GT(width, 20.0) << right_to_left;
    EXPECT_LT(width, 35.0) << right_to_left;
    EXPECT_GT(w.view_start, 15.0);
    t.ui.mouse_move({400, kPlotY});
    t.ui.press(static_cast<fw::Key>('Z'), fw::kCtrl);
    t.frames(3);
    EXPECT_DOUBLE_EQ(w.view_start, 0.0);
    EXPECT_DOUBLE_EQ(w.view_end, 100.0);
    EXPECT_EQ(w.zoom_redo.size(), 1u);
  }
}

TEST(TimeWindowFrames, ShortRightDragChangesNothingAndARightClickOpensTheMenu) {
  TimeWindows t(frames_session());
  PlotWindow& w = t.add({0}, kOrigin);
  t.frames(2);
  // 6 pixels across is too narrow for a zoom, and the 40 pixels of height do not make up for it.
  t.drag(1, {300, kPlotY}, {306, kPlotY + 40});
  t.frames(2);
  EXPECT_TRUE(w.zoom_undo.empty());
  EXPECT_DOUBLE_EQ(w.view_end - w.view_start, 100.0);
  t.right_click({400, kPlotY});
  EXPECT_TRUE(t.menu_open());
}

TEST(TimeWindowFrames, CtrlBoxFixesTheSharedScaleOfASingleArea) {
  TimeWindows t(frames_session());
  PlotWindow& w = t.add({0}, kOrigin);
  t.frames(2);
  // The fixture applies the modifier just before the release, and that is enough to make the box
  // set the value range too.
  t.drag(1, {300, 150}, {500, 350}, fw::kCtrl);
  const auto* fixed = std::get_if<YLayoutSharedFixed>(&w.y_layout);
  ASSERT_NE(fixed, nullptr);
  EXPECT_LT(fixed->min, fixed->max);
  EXPECT_GT(fixed->min, -60.0);
  EXPECT_LT(fixed->max, 60.0);
}

TEST(TimeWindowFrames, PointerMovesTheCursorAndArrowKeysActOnlyOverThePlot) {
  TimeWindows t(frames_session());
  PlotWindow& w = t.add({0}, kOrigin);
  t.frames(2);
  t.ui.mouse_move({300, kPlotY});
  t.frame();
  const double left = t.cursor;
  t.ui.mouse_move({600, kPlotY});
  t.frame();
  // 300 pixels are about 43 s here, so the bound of 10 s leaves ample room for margins.
  EXPECT_GT(t.cursor, left + 10.0);
  EXPECT_LT(t.cursor, w.view_end);
  // With the pointer resting over the plot the cursor stays under it.
  const double under = t.cursor;
  t.ui.press(fw::Key::Right);
  t.frame();
  EXPECT_DOUBLE_EQ(t.cursor, under);
  // Outside the plot the keys do nothing.
  t.ui.mouse_move({1200, 780});
  t.frame();
  t.ui.press(fw::Key::Right);
  t.frame();
  EXPECT_DOUBLE_EQ(t.cursor, under);
  // Snapping puts the cursor on a sample.
  w.settings.time.snap_auto = true;
  t.ui.mouse_move({433, kPlotY});
  t.frame();
  // Samples lie 0.01 s apart, so a snapped cursor times 100 is a whole number; a pixel is about
  // 0.14 s, so an unsnapped one would hardly pass.
  EXPECT_NEAR(t.cursor * 100.0, std::round(t.cursor * 100.0), 1e-6);
}

TEST(TimeWindowFrames, TwoTimeWindowsShareTheirRangeAndADistanceWindowZoomsAlone) {
  Dataset ds = frames_session();
  ds.channels.push_back({.name = "distance", .values = to_samples(testing::ramp(10001, 0.5))});
  TimeWindows t(std::move(ds));
  t.add({0}, kOrigin);
  t.add({1}, {20, 470});
  t.add({0}, {820, 20}).settings.time.x_axis = XAxisMode::Distance;
  t.frames(2);
  // References are taken only after the last add, since growing the vector may move the windows
  // and leave earlier references dangling.
  PlotWindow& a = t.windows[0];
  PlotWindow& b = t.windows[1];
  PlotWindow& dist = t.windows[2];
  const double dist_span = dist.view_end - dist.view_start;
  t.cursor = 50.0;
  t.ui.mouse_move({400, kPlotY});
  // No frame may run between setting the cursor and turning the wheel: with the pointer over the
  // plot it would pull the cursor away from 50 s, the centre the zoom is checked against.
  t.ui.wheel(2.0f);
  t.frames(3);
  const double zoomed = a.view_end - a.view_start;
  // The factor is exp(-0.25), about 0.7788, so 100 s shrink to about 77.88 s, from about 11.06 to
  // 88.94 around the cursor.
  EXPECT_NEAR(zoomed, 100.0 * std::exp(-0.0025 * 100.0), 1e-6);
  EXPECT_DOUBLE_EQ(b.view_start, a.view_start);
  EXPECT_DOUBLE_EQ(b.view_end, a.view_end);
  EXPECT_DOUBLE_EQ(dist.view_end - dist.view_start, dist_span);
  // The wheel zooms about the cursor.
  EXPECT_NEAR((50.0 - a.view_start) / zoomed, 0.5, 1e-9);
}

}  // namespace
}  // namespace vexo
