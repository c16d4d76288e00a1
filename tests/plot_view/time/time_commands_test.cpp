// Zoom arithmetic and history of time windows, and the shortcut table of a hovered plot.

#include "plot_view/time/time_commands.h"

#include <gtest/gtest.h>

#include <limits>

#include "VexoFramework/testing/headless.h"
#include "i18n/i18n.h"
#include "plot_view/plot_testing.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

constexpr double kCommandsNaN = std::numeric_limits<double>::quiet_NaN();

// The defaults show 20 to 40 s out of 0 to 100 s. The 0.01 is the cursor step in seconds that the
// arrow keys use, and the empty mapping means the x axis is time itself.
TimeCommandFrame frame_at(double cursor, XRange bounds = {20, 40}, XRange extent = {0, 100}) {
  return {cursor, 0.01, bounds, extent, std::nullopt};
}

TEST(ZoomArithmetic, CentresOnTheCursorInsideTheBoundsAndStaysInTheExtent) {
  struct Case {
    const char* what;
    XRange bounds;
    double centre, factor;
    XRange want;
  };
  // Each end keeps its distance from the centre times the factor: 30 - 10 * 0.6 = 24 and 30 + 10 *
  // 0.6 = 36. A centre of 5 is first moved to the edge at 20, giving 20 + 20 * 0.6 = 32. Zooming 2
  // to 98 out about 50 would reach -30 and 130, which the extent cuts to 0 and 100.
  const Case cases[] = {
      {"in about the cursor", {20, 40}, 30, 0.6, {24, 36}},
      {"cursor left of the view: about the left edge", {20, 40}, 5, 0.6, {20, 32}},
      {"out never leaves the extent", {2, 98}, 50, 1.0 / 0.6, {0, 100}},
      {"NaN centre keeps NaN ends away", {20, 40}, kCommandsNaN, 0.6, {0, 100}},
  };
  for (const Case& c : cases) {
    const XRange r = zoomed_range(c.bounds, {0, 100}, c.centre, c.factor);
    EXPECT_NEAR(r.lo, c.want.lo, 1e-9) << c.what;
    EXPECT_NEAR(r.hi, c.want.hi, 1e-9) << c.what;
  }
}

TEST(ZoomHistory, CappedAtFiftyUndoRedoRoundTrip) {
  PlotWindow w = new_plot_window(0, "t", {}, YLayoutSharedAuto{});
  // Step i records a range starting at i, so each entry can be told apart by its lower end. After
  // 51 steps the entry starting at 0 has been dropped and the last one is 50 to 100.
  for (int i = 0; i < 51; ++i) zoom_by_factor(w, frame_at(30, {0.0 + i, 100.0}), 0.6);
  ASSERT_EQ(w.zoom_undo.size(), kViewHistoryLimit);
  EXPECT_EQ(w.zoom_undo.front().lo, 1.0);  // the very first range is gone

  const XRange shown{10, 20};
  // Undo takes the newest entry as the pending range and stores the range on screen for redo. Redo
  // does the reverse with the range it is given, so the undo list goes to 49 entries and back to
  // 50.
  undo_zoom(w, shown);
  EXPECT_EQ(w.pending_x_range, (XRange{50, 100}));
  EXPECT_EQ(w.zoom_redo, std::vector<XRange>{shown});
  redo_zoom(w, {50, 100});
  EXPECT_EQ(w.pending_x_range, shown);
  EXPECT_EQ(w.zoom_undo.size(), kViewHistoryLimit);

  // This undo puts an entry back on the redo list, so that the next step has something to drop.
  undo_zoom(w, shown);
  zoom_show_all(w, frame_at(30));
  EXPECT_TRUE(w.zoom_redo.empty());  // a new step after an undo drops the redo list
  EXPECT_EQ(w.pending_x_range, (XRange{0, 100}));

  // With both lists empty, undo and redo must leave the window without a pending range.
  PlotWindow empty = new_plot_window(0, "t", {}, YLayoutSharedAuto{});
  undo_zoom(empty, shown);
  redo_zoom(empty, shown);
  EXPECT_FALSE(empty.pending_x_range);
}

TEST(ZoomArithmetic, DistanceAxisCentresOnTheCursorsDistance) {
  PlotWindow w = new_plot_window(0, "t", {}, YLayoutSharedAuto{});
  // The cursor stays in seconds while the bounds are distances, so it has to be converted first:
  // 15 s is halfway between 10 and 20 s, hence halfway between 100 and 400. The zoom then gives
  // 100 to 340.
  const std::vector<double> times{0, 10, 20}, dist{0, 100, 400};
  TimeCommandFrame f{15, 0.01, {0, 400}, {0, 400}, XMapping{times, dist}};
  zoom_by_factor(w, f, 0.6);
  // Cursor at 15 s is 250 m.
  EXPECT_NEAR(w.pending_x_range->lo, 250 - 250 * 0.6, 1e-9);
  EXPECT_NEAR(w.pending_x_range->hi, 250 + 150 * 0.6, 1e-9);
}

// One frame of the keys with the given press, on a window of three curves.
struct KeyRun {
  fw::testing::HeadlessUi ui;
  PlotWindow w;
  std::optional<double> request;

  KeyRun() {
    const Dataset ds = testing::session_of(3, 1.0, {{"a", {0, 1, 2}}});
    w = new_plot_window(
        0, "t", {new_plot_curve(0, {}, ds), new_plot_curve(0, {}, ds), new_plot_curve(0, {}, ds)},
        YLayoutSharedAuto{});
  }
  void press(fw::Key key, std::uint8_t mods = 0) {
    ui.press(key, mods);
    // Every press gets a fresh frame with the cursor at 30 and the view at 20 to 40. Requests and
    // pending ranges are not fed back, so results do not add up from press to press, and a key
    // that asks for nothing overwrites the previous request.
    ui.frame([&] { request = time_plot_keys(w, frame_at(30)); });
  }
};

// Letter keys are identified by their uppercase character code.
constexpr auto key = [](char c) { return static_cast<fw::Key>(c); };

TEST(TimeKeys, CursorStepsDatumAndWindows) {
  KeyRun k;
  k.press(fw::Key::Left);
  EXPECT_DOUBLE_EQ(*k.request, 29.99);
  k.press(fw::Key::Right, fw::kShift);  // Shift does not stop a plain key
  EXPECT_DOUBLE_EQ(*k.request, 30.01);
  k.press(fw::Key::Right, fw::kCtrl);
  EXPECT_FALSE(k.request);

  k.w.ref_placing = true;
  // D sets the datum at the cursor's time, and Ctrl+D below removes it.
  k.press(key('D'));
  EXPECT_EQ(k.w.ref_time, 30.0);
  EXPECT_TRUE(k.w.ref_placing);  // D leaves the placing armed
  k.press(key('D'), fw::kCtrl);
  EXPECT_FALSE(k.w.ref_time);

  // Ctrl+M opens the side window and Shift+M turns on the display in the plot. Plain M must leave
  // both as they are.
  k.press(key('M'), fw::kCtrl);
  EXPECT_TRUE(k.w.minmax_open);
  k.press(key('M'), fw::kShift);
  EXPECT_TRUE(k.w.settings.time.show_minmax);
  k.press(key('M'));
  EXPECT_TRUE(k.w.minmax_open);
  EXPECT_TRUE(k.w.settings.time.show_minmax);

  // The language decides the decimal sign of the prefilled text: in French 30 s with three
  // decimals reads "30,000".
  ScopedLang lang(Lang::Fr);
  k.press(static_cast<fw::Key>(260));  // Insert
  EXPECT_TRUE(k.w.moveto_open);
  EXPECT_EQ(k.w.moveto_text, "30,000");
}

TEST(TimeKeys, ZoomKeysAndHistory) {
  KeyRun k;
  k.press(fw::Key::Equal);
  EXPECT_EQ(k.w.pending_x_range, (XRange{24, 36}));
  k.press(fw::Key::KeypadAdd);
  EXPECT_EQ(k.w.zoom_undo.size(), 2u);
  k.press(fw::Key::Minus);
  // The zoom starts from the 20 to 40 of the frame, not from the pending range of the earlier
  // presses. Exact equality holds because both sides run the same arithmetic.
  EXPECT_EQ(k.w.pending_x_range, zoomed_range({20, 40}, {0, 100}, 30, kZoomOutFactor));
  k.press(fw::Key::Home);
  EXPECT_EQ(k.w.pending_x_range, (XRange{0, 100}));
  // Both zoom-in keys, Minus and Home have each recorded one step. Undo then moves one entry to
  // the redo list and redo brings it back.
  EXPECT_EQ(k.w.zoom_undo.size(), 4u);
  k.press(key('Z'), fw::kCtrl);
  EXPECT_EQ(k.w.zoom_undo.size(), 3u);
  EXPECT_EQ(k.w.zoom_redo.size(), 1u);
  k.press(key('Y'), fw::kCtrl);
  EXPECT_EQ(k.w.zoom_redo.size(), 0u);
  k.press(fw::Key::Equal, fw::kCtrl);  // Ctrl+= is the interface zoom's, not ours
  EXPECT_EQ(k.w.zoom_undo.size(), 4u);
}

TEST(TimeKeys, SelectionHideAndEscape) {
  KeyRun k;
  // From no selection Tab goes to the first curve, then through the list, and wraps from the last
  // to the first.
  for (std::size_t want : {0u, 1u, 2u, 0u}) {
    k.press(fw::Key::Tab);
    EXPECT_EQ(k.w.selected_curve, want);
  }
  k.press(key('H'));
  EXPECT_TRUE(k.w.curves[0].hidden);
  k.press(key('H'));
  EXPECT_FALSE(k.w.curves[0].hidden);
  // Escape cancels one thing per press: the armed placing goes first and the selection survives
  // until the second press.
  k.w.ref_placing = true;
  k.press(fw::Key::Escape);
  EXPECT_FALSE(k.w.ref_placing);
  EXPECT_EQ(k.w.selected_curve, 0u);
  k.press(fw::Key::Escape);
  EXPECT_FALSE(k.w.selected_curve);

  k.w.curves.clear();
  k.press(fw::Key::Tab);
  EXPECT_FALSE(k.w.selected_curve);
  k.w.selected_curve = 5;  // beyond the list: H does nothing
  k.press(key('H'));
}

TEST(CursorStep, MillisecondsWithAFloor) {
  // The setting is in milliseconds and the result in seconds. Zero and NaN both end at the floor
  // of 0.1 ms, so a step can still move the cursor.
  EXPECT_DOUBLE_EQ(cursor_step_seconds(10), 0.01);
  EXPECT_DOUBLE_EQ(cursor_step_seconds(0), 0.0001);
  EXPECT_DOUBLE_EQ(cursor_step_seconds(kCommandsNaN), 0.0001);
}

}  // namespace
}  // namespace vexo
