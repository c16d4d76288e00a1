// X/Y windows in headless frames: the empty hint until two curves exist, the view keys and
// their history through real key presses over the plot, the right-button box, the hover that
// snaps the cursor to a drawn sample, clicks on the readout lines and the single-curve arrows,
// and the help hint cut short inside a narrow plot.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <thread>

#include "VexoFramework/color.h"
#include "VexoFramework/context.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/plot/plot_store.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "plot_model/xy/xy_model.h"
#include "plot_view/time_window_fixture.h"
#include "plot_view/xy/xy_line_coverage.h"
#include "testing/headless_item_lookup.h"
#include "testing/plot_window_cursor.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

namespace plot = fw::plot;
using testing::TimeWindows;

// 10 s at 100 Hz: X a ramp 0 … 1000, Y curves a ramp 0 … 500, a wave and a constant.
Dataset xyv_session() {
  const std::size_t n = 1001;
  std::vector<double> wave(n);
  for (std::size_t i = 0; i < n; ++i) wave[i] = std::sin(static_cast<double>(i) * 0.02) * 40.0;
  return testing::session_of(n, 0.01,
                             {{"rpm", testing::ramp(n)},
                              {"speed", testing::ramp(n, 0.5)},
                              {"lat", std::move(wave)},
                              {"flat", std::vector<double>(n, 3.0)}});
}

const ImVec2 kXyvOrigin{20, 20};
const ImVec2 kXyvContent{760, 420};

// An X/Y window: the first channel dropped becomes its X curve, the others its Y curves.
PlotWindow& xyv_add(TimeWindows& t, std::size_t x, const std::vector<std::size_t>& ys) {
  PlotWindow w = new_plot_window(t.windows.size(), "xy", {}, YLayoutSharedAuto{});
  w.kind = PlotKind::Xy;
  add_dropped_channel(w, t.data, x);
  for (std::size_t y : ys) add_dropped_channel(w, t.data, y);
  w.placement =
      PlotWindowPlacement{{kXyvOrigin.x, kXyvOrigin.y}, true, {kXyvContent.x, kXyvContent.y}};
  t.windows.push_back(std::move(w));
  return t.windows.back();
}

// What one frame of the fixture draws, for the item lookups that run the frames themselves.
std::function<void()> xyv_body(TimeWindows& t) {
  return [&t] {
    for (PlotWindow& w : t.windows)
      testing::show_plot_window_at(w, t.context, t.data, t.cursor, {0, 0, 1280, 800});
  };
}

ImGuiWindow* xyv_imgui_window(const PlotWindow& w) {
  return testing::find_window_by_part("###plot_window" + std::to_string(w.id));
}

ImGuiID xyv_plot_id(const PlotWindow& w) {
  return testing::window_item_id(xyv_imgui_window(w),
                                 {"plot_body", "xy_plot", static_cast<int>(w.id)});
}

plot::Bounds xyv_bounds(const PlotWindow& w) {
  return plot::plot_store().plots.at(xyv_plot_id(w)).bounds;
}

// The plot rectangle, read from the hover crosshair that spans it when the pointer rests at
// the middle of the window.
ImRect xyv_plot_rect(TimeWindows& t) {
  t.ui.mouse_move({kXyvOrigin.x + kXyvContent.x * 0.5f, kXyvOrigin.y + kXyvContent.y * 0.55f});
  t.frames(2);
  const ImU32 hair = fw::to_im_u32(fw::scaled(fw::current_palette().cursor, 110.0f / 255.0f));
  const fw::testing::DrawnExtent e =
      fw::testing::drawn_extent(t.ui, hair, fw::testing::Drawn::Shapes);
  EXPECT_GT(e.count, 0u);
  return e.bounds;
}

// The screen point of a pair (x, band-space y) in the current view.
ImVec2 xyv_screen(const PlotWindow& w, const ImRect& pr, double x, double y) {
  const plot::Transform tr(pr, xyv_bounds(w));
  return tr.to_screen({x, y});
}

TEST(XyViewFrames, OneCurveShowsTheHintAndASecondCurveMakesTheFirstTheXCurve) {
  TimeWindows t(xyv_session());
  PlotWindow& w = xyv_add(t, 0, {});
  // A window restored with one curve and no X curve.
  w.curves.push_back(std::move(w.xy_x_curves.front()));
  w.xy_x_curves.clear();
  t.frames(2);
  ImGuiWindow* win = xyv_imgui_window(w);
  ASSERT_NE(win, nullptr);
  const ImGuiID empty_id =
      testing::window_item_id(win, {"plot_body", "xy_emptyx", static_cast<int>(w.id)});
  const ImVec2 middle{kXyvOrigin.x + kXyvContent.x * 0.5f, kXyvOrigin.y + kXyvContent.y * 0.6f};
  EXPECT_TRUE(testing::hovers_item(t.ui, xyv_body(t), middle, empty_id));
  EXPECT_FALSE(plot::plot_store().plots.contains(xyv_plot_id(w)));
  EXPECT_TRUE(w.xy_x_curves.empty());
  ASSERT_EQ(w.curves.size(), 1u);
  // A right click there opens the settings popup, where the channels are chosen.
  t.right_click(middle);
  EXPECT_TRUE(t.menu_open());
  t.ui.click({1200, 780}, xyv_body(t));
  t.frame();
  EXPECT_FALSE(t.menu_open());

  w.curves.push_back(new_plot_curve(2, {200, 30, 30, 255}, t.data));
  t.frames(2);
  ASSERT_EQ(w.xy_x_curves.size(), 1u);
  EXPECT_EQ(w.xy_x_curves[0].channel, 0u);
  ASSERT_EQ(w.curves.size(), 1u);
  EXPECT_EQ(w.curves[0].channel, 2u);
  EXPECT_TRUE(plot::plot_store().plots.contains(xyv_plot_id(w)));
  EXPECT_NE(GImGui->HoveredId, empty_id);
}

TEST(XyViewFrames, ViewKeysOverThePlotZoomAndWalkTheHistory) {
  TimeWindows t(xyv_session());
  PlotWindow& w = xyv_add(t, 0, {1});
  const ImRect pr = xyv_plot_rect(t);
  const plot::Bounds start = xyv_bounds(w);
  const auto press = [&](fw::Key key, std::uint8_t mods = 0) {
    t.ui.press(key, mods);
    t.frames(2);
  };
  const auto near_bounds = [](const plot::Bounds& a, const plot::Bounds& b) {
    const double tx = 1e-9 * a.x.span(), ty = 1e-9 * a.y.span();
    return std::abs(a.x.min - b.x.min) < tx && std::abs(a.x.max - b.x.max) < tx &&
           std::abs(a.y.min - b.y.min) < ty && std::abs(a.y.max - b.y.max) < ty;
  };
  const auto scaled = [](const plot::Bounds& b, double f) {
    const auto axis = [f](plot::Range r) {
      const double c = 0.5 * (r.min + r.max);
      return plot::Range{c - f * (c - r.min), c + f * (r.max - c)};
    };
    return plot::Bounds{axis(b.x), axis(b.y)};
  };
  // The pointer rests away from the curve, so that the plot is hovered and nothing else.
  t.ui.mouse_move({pr.Min.x + pr.GetWidth() * 0.2f, pr.Min.y + pr.GetHeight() * 0.2f});
  t.frame();

  press(fw::Key::Equal);
  const plot::Bounds in = scaled(start, 0.6);
  EXPECT_TRUE(near_bounds(xyv_bounds(w), in));
  EXPECT_EQ(w.view_undo.size(), 1u);
  press(fw::Key::Minus);
  EXPECT_TRUE(near_bounds(xyv_bounds(w), scaled(in, 1.6666666666666667)));
  EXPECT_EQ(w.view_undo.size(), 2u);
  press(static_cast<fw::Key>('Z'), fw::kCtrl);
  EXPECT_TRUE(near_bounds(xyv_bounds(w), in));
  EXPECT_EQ(w.view_undo.size(), 1u);
  EXPECT_EQ(w.view_redo.size(), 1u);
  press(static_cast<fw::Key>('Y'), fw::kCtrl);
  EXPECT_TRUE(near_bounds(xyv_bounds(w), scaled(in, 1.6666666666666667)));
  EXPECT_EQ(w.view_undo.size(), 2u);
  EXPECT_TRUE(w.view_redo.empty());
  // Home shows the X range and the whole band space, and clears the way forward.
  press(static_cast<fw::Key>('Z'), fw::kCtrl);
  EXPECT_EQ(w.view_redo.size(), 1u);
  press(fw::Key::Home);
  const plot::Bounds home = xyv_bounds(w);
  EXPECT_DOUBLE_EQ(home.x.min, 0.0);
  EXPECT_DOUBLE_EQ(home.x.max, 1000.0);
  EXPECT_DOUBLE_EQ(home.y.min, -0.02);
  EXPECT_DOUBLE_EQ(home.y.max, 1.02);
  EXPECT_EQ(w.view_undo.size(), 2u);
  EXPECT_TRUE(w.view_redo.empty());
  // Undo down to an empty history; one more Ctrl+Z changes nothing.
  press(static_cast<fw::Key>('Z'), fw::kCtrl);
  press(static_cast<fw::Key>('Z'), fw::kCtrl);
  EXPECT_TRUE(near_bounds(xyv_bounds(w), start));
  press(static_cast<fw::Key>('Z'), fw::kCtrl);
  EXPECT_TRUE(near_bounds(xyv_bounds(w), start));
  EXPECT_TRUE(w.view_undo.empty());
  EXPECT_EQ(w.view_redo.size(), 2u);

  // Away from the plot the keys are left alone.
  t.ui.mouse_move({1200, 780});
  t.frame();
  press(fw::Key::Home);
  EXPECT_TRUE(w.view_undo.empty());
  EXPECT_FALSE(t.ui.fw().keyboard.consumed(fw::Key::Home));
}

TEST(XyViewFrames, RightButtonBoxZoomsOnlyWhenBothSidesExceedEightPixels) {
  TimeWindows t(xyv_session());
  PlotWindow& w = xyv_add(t, 0, {1});
  const ImRect pr = xyv_plot_rect(t);
  const plot::Bounds start = xyv_bounds(w);
  const ImVec2 a{pr.Min.x + 100.0f, pr.Min.y + 60.0f};

  // 30 × 6 pixels: a slip, no zoom, no history, and no menu either (it was a drag).
  t.drag(1, a, {a.x + 30.0f, a.y + 6.0f});
  t.frames(2);
  EXPECT_EQ(xyv_bounds(w), start);
  EXPECT_TRUE(w.view_undo.empty());
  EXPECT_FALSE(w.box_start);
  EXPECT_FALSE(t.menu_open());

  // A real box, drawn from its bottom-right corner: its plot corners become the view.
  const ImVec2 b{a.x + 200.0f, a.y + 150.0f};
  const plot::Transform before(pr, start);
  const plot::Point pa = before.to_plot(a), pb = before.to_plot(b);
  t.drag(1, b, a);
  t.frames(2);
  EXPECT_FALSE(w.box_start);
  ASSERT_EQ(w.view_undo.size(), 1u);
  EXPECT_EQ(w.view_undo[0], (PlotBounds{start.x.min, start.x.max, start.y.min, start.y.max}));
  const plot::Bounds boxed = xyv_bounds(w);
  EXPECT_NEAR(boxed.x.min, pa.x, 1e-6 * start.x.span());
  EXPECT_NEAR(boxed.x.max, pb.x, 1e-6 * start.x.span());
  EXPECT_NEAR(boxed.y.min, pb.y, 1e-6 * start.y.span());
  EXPECT_NEAR(boxed.y.max, pa.y, 1e-6 * start.y.span());

  // Ctrl+Z over the plot gives the view before the box back.
  t.ui.mouse_move({pr.Min.x + 20.0f, pr.Min.y + 20.0f});
  t.frame();
  t.ui.press(static_cast<fw::Key>('Z'), fw::kCtrl);
  t.frames(2);
  EXPECT_EQ(xyv_bounds(w), start);
  EXPECT_EQ(w.view_redo.size(), 1u);
}

void xyv_hover_case(bool markers);

TEST(XyViewFrames, HoverNearADrawnSampleMovesTheCursorAndThirtyPixelsAwayDoesNot) {
  for (const bool markers : {false, true}) {
    SCOPED_TRACE(markers ? "markers" : "line");
    xyv_hover_case(markers);
  }
}

void xyv_hover_case(bool markers) {
  TimeWindows t(xyv_session());
  PlotWindow& w = xyv_add(t, 0, {1});
  w.settings.xy.xy_points = markers;
  const ImRect pr = xyv_plot_rect(t);
  // The curve is drawn, as a line (one straight diagonal, few vertices) or as markers.
  EXPECT_GT(t.ui.count_vertices(fw::to_im_u32(fw::Color{w.curves[0].color.r, w.curves[0].color.g,
                                                        w.curves[0].color.b, w.curves[0].color.a}),
                                pr),
            20u);
  const XyBand band{0.02, 0.98};
  const PlotCurve& y = w.curves[0];
  // Sample 300 (X 300, Y 150) drawn on the diagonal of the plot.
  const ImVec2 s = xyv_screen(w, pr, 300.0, xy_band_y(150.0, y.full_min, y.full_max, band));
  t.cursor = 0.0;
  t.ui.mouse_move({s.x + 3.0f, s.y + 2.0f});
  t.frames(2);
  // Within a few pixels of sample 300 the nearest one is at most a couple of samples away.
  EXPECT_NEAR(t.cursor, 3.0, 0.06);
  EXPECT_NEAR(t.cursor * 100.0, std::round(t.cursor * 100.0), 1e-9);
  EXPECT_GT(t.ui.count_vertices(IM_COL32(255, 255, 255, 255), pr), 0u);

  // Far above the diagonal: the crosshair still shows, the ring does not, the cursor stays.
  t.cursor = 1.234;
  const ImVec2 far = xyv_screen(w, pr, 100.0, 0.9);
  const ImVec2 diagonal = xyv_screen(w, pr, 100.0, xy_band_y(50.0, y.full_min, y.full_max, band));
  ASSERT_GT(std::abs(diagonal.y - far.y), 60.0f);
  t.ui.mouse_move(far);
  t.frames(2);
  EXPECT_DOUBLE_EQ(t.cursor, 1.234);
  const ImU32 hair = fw::to_im_u32(fw::scaled(fw::current_palette().cursor, 110.0f / 255.0f));
  EXPECT_GT(t.ui.count_vertices(hair), 0u);
  EXPECT_EQ(t.ui.count_vertices(IM_COL32(255, 255, 255, 255), pr), 0u);
}

TEST(XyViewFrames, DrawnPointsFollowTheBandAndTheViewWhileAStillViewKeepsThem) {
  TimeWindows t(xyv_session());
  PlotWindow& w = xyv_add(t, 0, {1, 2});
  const ImRect pr = xyv_plot_rect(t);
  const auto& slots = w.view_caches.xy_view.curves;
  ASSERT_EQ(slots.size(), 2u);
  const auto band_of_drawn = [&] {
    const XyCurvePoints& s = slots[0];
    EXPECT_GT(s.count, 10u);
    const auto [lo, hi] = std::minmax_element(s.ys.begin(), s.ys.begin() + s.count);
    return std::pair(*lo, *hi);
  };
  EXPECT_NEAR(band_of_drawn().first, 0.02, 1e-9);
  EXPECT_NEAR(band_of_drawn().second, 0.98, 1e-9);
  // Hovering keeps the points as they were made.
  const std::optional<XyCurvePointsKey> still = slots[0].key;
  t.ui.mouse_move({pr.Min.x + 50.0f, pr.Min.y + 40.0f});
  t.frames(2);
  EXPECT_EQ(slots[0].key, still);
  // Lanes put the first of two curves in the upper lane: its points are made again there.
  w.y_layout = YLayoutLanes{};
  t.frames(2);
  EXPECT_NEAR(band_of_drawn().first, 1.06 / 2.0, 1e-9);
  EXPECT_NEAR(band_of_drawn().second, 1.96 / 2.0, 1e-9);
  // A pan moves the view: the points are thinned for the new one.
  const plot::Bounds before = xyv_bounds(w);
  t.drag(0, {pr.Min.x + 300.0f, pr.Min.y + 200.0f}, {pr.Min.x + 200.0f, pr.Min.y + 200.0f});
  ASSERT_NE(xyv_bounds(w), before);
  const plot::Bounds after = xyv_bounds(w);
  ASSERT_TRUE(slots[0].key);
  EXPECT_EQ(slots[0].key->view,
            (std::array<double, 4>{after.x.min, after.x.max, after.y.min, after.y.max}));
}

// A figure of 200,000 pairs with a fast ripple: each pair a pixel or so from the one before,
// the line crossing itself all over the plot.
Dataset xyv_dense_session() {
  const std::size_t n = 200'000;
  std::vector<double> x(n), y(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) * 0.001;
    x[i] = 1.5 * std::sin(t * 0.7) + 0.05 * std::sin(t * 91.0);
    y[i] = 1.2 * std::cos(t * 1.3) + 0.05 * std::cos(t * 77.0);
  }
  return testing::session_of(n, 0.001, {{"lat_g", std::move(x)}, {"long_g", std::move(y)}});
}

TEST(XyViewFrames, ADenseLineIsPaintedFromItsCoveredPixelsMadeOncePerView) {
  TimeWindows t(xyv_dense_session());
  PlotWindow& w = xyv_add(t, 0, {1});
  const ImRect pr = xyv_plot_rect(t);
  ASSERT_TRUE(w.view_caches.xy_view.covers);
  const XyCoveredLine& line = w.view_caches.xy_view.covers->lines.at(0);
  ASSERT_TRUE(line.key);
  const CurveColor c = w.curves[0].color;
  const ImU32 colour = fw::to_im_u32(fw::Color{c.r, c.g, c.b, c.a});
  // What is drawn costs the covered pixels, not the pairs.
  const std::size_t vertices =
      fw::testing::drawn_extent(t.ui, colour, fw::testing::Drawn::Shapes, pr).count;
  EXPECT_GT(vertices, 0u);
  EXPECT_LT(vertices, 200'000u);
  // Every pair inside the plot lies on a covered pixel or next to one.
  const int x0 = static_cast<int>(pr.Min.x), columns = static_cast<int>(pr.GetWidth());
  const auto cover = fw::testing::column_coverage(t.ui, colour, x0, columns);
  const XyValueRange range{w.curves[0].full_min, w.curves[0].full_max};
  std::vector<XyBand> bands;
  xy_bands(w, bands);
  const XyBand band = bands.at(0);
  int missed = 0, checked = 0;
  const Dataset& d = t.data;
  for (std::size_t i = 0; i < d.time.size(); i += 97) {
    const ImVec2 s = xyv_screen(w, pr, d.channels[0].values[i],
                                xy_band_y(d.channels[1].values[i], range.lo, range.hi, band));
    const int col = static_cast<int>(std::floor(s.x)) - x0;
    if (col < 1 || col + 1 >= columns || s.y < pr.Min.y + 1 || s.y > pr.Max.y - 1) continue;
    ++checked;
    bool near = false;
    for (int k = col - 1; k <= col + 1 && !near; ++k) {
      for (const fw::testing::CoveredSpan& span : cover[static_cast<std::size_t>(k)]) {
        near = near || (span.top <= s.y + 1.0f && s.y - 1.0f <= span.bottom);
      }
    }
    missed += !near;
  }
  EXPECT_GT(checked, 1000);
  EXPECT_EQ(missed, 0);
  // Hovering keeps the pixels; a pan makes them for the new view.
  const std::optional<XyCurvePointsKey> still = line.key;
  t.ui.mouse_move({pr.Min.x + 50.0f, pr.Min.y + 40.0f});
  t.frames(2);
  EXPECT_EQ(line.key, still);
  const std::uint64_t streams = line.streams;
  t.drag(0, {pr.Min.x + 300.0f, pr.Min.y + 200.0f}, {pr.Min.x + 200.0f, pr.Min.y + 230.0f});
  const plot::Bounds after = xyv_bounds(w);
  ASSERT_TRUE(line.key);
  EXPECT_EQ(line.key->view,
            (std::array<double, 4>{after.x.min, after.x.max, after.y.min, after.y.max}));
  // A pan by whole pixels reads the moved view's pixels from what was streamed, and they are
  // the pixels a fresh stream of the pairs makes for it.
  EXPECT_EQ(line.streams, streams);
  XyCoveredLine fresh;
  const std::array<float, 4>& r = line.key->rect;
  xy_update_covered_line(fresh, *line.key, d.channels[0].values, d.channels[1].values, range, band,
                         plot::Transform(ImRect(r[0], r[1], r[2], r[3]), after), line.width);
  EXPECT_EQ(fresh.streams, 1u);
  ASSERT_GT(fresh.runs.size(), 1000u);
  EXPECT_EQ(line.runs, fresh.runs);
  // A zoom streams them again.
  t.ui.mouse_move({pr.Min.x + 200.0f, pr.Min.y + 200.0f});
  t.ui.wheel(1.0f);
  t.frames(2);
  EXPECT_GT(line.streams, streams);
}

// The pixels a synchronous stream of the dense session's pairs makes for the window's view.
std::vector<plot::PixelRun> xyv_streamed_runs(const TimeWindows& t, const PlotWindow& w,
                                              const XyCoveredLine& line) {
  std::vector<XyBand> bands;
  xy_bands(w, bands);
  const XyValueRange range{w.curves[0].full_min, w.curves[0].full_max};
  const std::array<float, 4>& r = line.key->rect;
  XyCoveredLine fresh;
  xy_update_covered_line(
      fresh, *line.key, t.data.channels[0].values, t.data.channels[1].values, range, bands.at(0),
      plot::Transform(ImRect(r[0], r[1], r[2], r[3]), xyv_bounds(w)), line.width);
  return fresh.runs;
}

// Waits (bounded) for the job to wake the frame.
bool xyv_woken() {
  for (int i = 0; i < 2'000; ++i) {
    if (fw::context().waker->take()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TEST(XyViewFrames, APanPastTheKeptPixelsStreamsOffTheFrameAndLandsOnTheExactPixels) {
  TimeWindows t(xyv_dense_session());
  PlotWindow& w = xyv_add(t, 0, {1});
  const ImRect pr = xyv_plot_rect(t);
  // Zoomed in, so that the line crosses the views the pans land on.
  t.ui.mouse_move(pr.GetCenter());
  for (int i = 0; i < 4; ++i) {
    t.ui.wheel(1.0f);
    t.frame();
  }
  t.frames(2);
  const XyCoveredLine& line = w.view_caches.xy_view.covers->lines.at(0);
  ASSERT_TRUE(line.pairs);
  // One frame's drag farther than the plot's width leaves the pixels kept around the view.
  const auto pan_past_edge = [&](float from_x, float by) {
    t.ui.mouse_move({from_x, pr.Min.y + 100.0f});
    t.frame();
    t.ui.mouse_down(0);
    t.frame();
    t.ui.mouse_move({from_x + by, pr.Min.y + 100.0f});
    t.frame();
  };
  const std::uint64_t streams = line.streams;
  pan_past_edge(pr.Min.x + 20.0f, pr.GetWidth() * 1.2f);
  // The frame did not wait for the pairs: a job streams them for the new view.
  EXPECT_EQ(line.streams, streams);
  EXPECT_TRUE(line.job.job);
  ASSERT_TRUE(xyv_woken());
  t.frame();
  EXPECT_EQ(line.streams, streams + 1);
  ASSERT_GT(line.runs.size(), 100u);
  EXPECT_EQ(line.runs, xyv_streamed_runs(t, w, line));
  t.ui.mouse_up(0);
  t.frames(2);

  // A zoom while a stream is under way: the stream answers a view no longer shown.
  pan_past_edge(pr.Max.x - 20.0f, -pr.GetWidth() * 1.2f);
  t.ui.mouse_up(0);
  t.ui.wheel(1.0f);
  t.frame();
  ASSERT_TRUE(xyv_woken() || !line.job.job);
  t.frames(2);
  EXPECT_FALSE(line.job.job);
  ASSERT_GT(line.runs.size(), 100u);
  EXPECT_EQ(line.runs, xyv_streamed_runs(t, w, line));

  // A window dropped while its stream runs waits for the worker, which then stops early.
  pan_past_edge(pr.Min.x + 20.0f, pr.GetWidth() * 1.2f);
  t.windows.clear();
  t.frame();
}

TEST(XyViewFrames, AClickOnAReadoutLineTogglesTheSelection) {
  TimeWindows t(xyv_session());
  PlotWindow& w = xyv_add(t, 0, {1, 2});
  const ImRect pr = xyv_plot_rect(t);
  ImGuiWindow* win = xyv_imgui_window(w);
  const auto line_id = [&](int j) {
    return testing::window_item_id(win, {"plot_body", "xy_readout", static_cast<int>(w.id), j});
  };
  const auto body = xyv_body(t);
  // The second Y line is the third readout line, right-aligned 8 pixels from the plot edge.
  const float top = pr.Min.y + 6.0f + 17.0f * 2.0f;
  const auto on_line = testing::point_on_item_rightwards(
      t.ui, body, line_id(1), {pr.Max.x - 200.0f, top + 7.0f}, pr.Max.x - 9.0f, 4.0f);
  ASSERT_TRUE(on_line);
  t.ui.click(*on_line, body);
  t.frame();
  EXPECT_EQ(w.selected_curve, 1u);
  t.ui.click(*on_line, body);
  t.frame();
  EXPECT_FALSE(w.selected_curve);
  // A click on the line toggles the selection only; it neither zooms nor opens the menu.
  EXPECT_TRUE(w.view_undo.empty());
  EXPECT_FALSE(t.menu_open());
}

TEST(XyViewFrames, ArrowsWalkTheSingleCurveAndTabAndHHideTheSelected) {
  TimeWindows t(xyv_session());
  PlotWindow& w = xyv_add(t, 0, {1, 2, 3});
  const ImRect pr = xyv_plot_rect(t);
  t.ui.mouse_move({pr.Min.x + pr.GetWidth() * 0.3f, pr.Min.y + pr.GetHeight() * 0.9f});
  t.frame();
  const auto press = [&](fw::Key key) {
    t.ui.press(key);
    t.frame();
  };
  std::vector<std::optional<std::size_t>> walked;
  for (int i = 0; i < 4; ++i) {
    press(fw::Key::Right);
    walked.push_back(w.single_curve);
  }
  EXPECT_EQ(walked, (std::vector<std::optional<std::size_t>>{0u, 1u, 2u, std::nullopt}));
  press(fw::Key::Left);
  EXPECT_EQ(w.single_curve, 2u);
  press(fw::Key::Escape);
  EXPECT_FALSE(w.single_curve);

  press(fw::Key::Tab);
  press(fw::Key::Tab);
  EXPECT_EQ(w.selected_curve, 1u);
  press(static_cast<fw::Key>('H'));
  EXPECT_TRUE(w.curves[1].hidden);
  EXPECT_FALSE(w.curves[0].hidden);
}

// A plot narrower than the help hint ends it in an ellipsis 8 points inside its right edge,
// as it starts 8 points inside its left one, instead of running to the edge and past it.
TEST(XyViewFrames, TheHelpHintEndsInsideANarrowPlot) {
  for (const Lang lang : {Lang::Fr, Lang::En}) {
    ScopedLang scoped(lang);
    TimeWindows t(xyv_session());
    PlotWindow& w = xyv_add(t, 0, {1});
    w.placement = PlotWindowPlacement{{kXyvOrigin.x, kXyvOrigin.y}, true, {300.0f, 300.0f}};
    t.ui.mouse_move({kXyvOrigin.x + 150.0f, kXyvOrigin.y + 150.0f});
    t.frames(3);
    const ImU32 hair = fw::to_im_u32(fw::scaled(fw::current_palette().cursor, 110.0f / 255.0f));
    const ImRect plot_rect =
        fw::testing::drawn_extent(t.ui, hair, fw::testing::Drawn::Shapes).bounds;
    ASSERT_GT(plot_rect.GetWidth(), 100.0f);
    const fw::testing::DrawnExtent hint = fw::testing::drawn_extent(
        t.ui, fw::to_im_u32(fw::opaque(93, 102, 117)), fw::testing::Drawn::Glyphs);
    ASSERT_GT(hint.count, 0u);
    EXPECT_GE(hint.bounds.Min.x, plot_rect.Min.x + 8.0f - 0.5f);
    EXPECT_LE(hint.bounds.Max.x, plot_rect.Max.x - 8.0f + 0.5f);
  }
}

}  // namespace
}  // namespace vexo
