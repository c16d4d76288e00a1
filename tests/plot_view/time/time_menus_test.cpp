// The time window's menus drawn in headless frames: every submenu's content runs with a
// window of several curves and areas, and the clicks the frames make reach the window.

#include <gtest/gtest.h>

#include "VexoFramework/testing/headless.h"
#include "plot_view/common/channel_picker.h"
#include "plot_view/plot_testing.h"
#include "plot_view/time/minmax_window.h"
#include "plot_view/time/time_commands.h"
#include "plot_view/time/time_curve_menu.h"
#include "plot_view/time/time_settings_popup.h"
#include "plot_view/time_window_fixture.h"

namespace vexo {
namespace {

Dataset session() {
  // 101 samples at 0.1 s put the end of the data at 10 s, the limit the cursor is held to in the
  // last test.
  Dataset ds = testing::session_of(101, 0.1,
                                   {{"speed", testing::ramp(101)}, {"rpm", testing::ramp(101, 2)}});
  // The unit given here is what appears in brackets in the table label "speed [km/h]".
  ds.channels[0].cal = ChannelCal{1.0, 0.0, "km/h"};
  return ds;
}

// Runs `body` inside an open popup for a few frames.
void in_popup(fw::testing::HeadlessUi& ui, const std::function<void()>& body) {
  ui.frames(3, [&] {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::Begin("host");
    // The popup is opened once and then stays open over the frames. EndPopup may only follow a
    // BeginPopup that returned true, whereas End is called whatever Begin returned.
    if (!ImGui::IsPopupOpen("menu")) ImGui::OpenPopup("menu");
    if (ImGui::BeginPopup("menu")) {
      body();
      ImGui::EndPopup();
    }
    ImGui::End();
  });
}

TEST(TimeMenus, EveryContentDrawsWithoutChangingTheWindowByItself) {
  fw::testing::HeadlessUi ui;
  const Dataset ds = session();
  PlotWindow w = new_plot_window(3, "t", {new_plot_curve(0, {}, ds), new_plot_curve(1, {}, ds)},
                                 YLayoutSharedFixed{0, 1});
  // Three areas for two curves, a datum, a fixed y mode and a custom reference line give the menus
  // existing state to show, which must come out of the frames unchanged.
  w.settings.time.area_heights = {1.0f, 1.0f, 1.0f};
  w.ref_time = 1.0;
  w.curves[1].y_mode = CurveYModeFixed{0, 5};
  w.curves[1].ref_lines = {RefLineCustom{2}};
  // This replaces the shared layout given at construction, in agreement with the manual_layout
  // flag passed to the curve menu.
  w.y_layout = YLayoutManual{};
  const TimeCommandFrame frame{2.0, 0.01, {0, 10}, {0, 10}, std::nullopt};
  // The curve menu reports its requests through these two instead of acting on them. They are
  // declared outside the frames so that a request from any frame would still be there for the
  // checks.
  std::optional<CalibrationRequest> calibration;
  std::optional<std::size_t> remove;
  in_popup(ui, [&] {
    time_cursor_menu(w, 2.0);
    time_zoom_menu(w, frame);
    time_areas_menu(w.curves, w.settings.time.area_heights);
    for (std::size_t i = 0; i < w.curves.size(); ++i) {
      // Both curves draw the same labels into one popup; the pushed index keeps their widget IDs
      // apart.
      ImGui::PushID(static_cast<int>(i));
      time_curve_menu(w.curves[i], {.data = &ds,
                                    .pending_calibration = &calibration,
                                    .visible = {0, 10},
                                    .window_id = w.id,
                                    .curve_index = i,
                                    .area_count = 3,
                                    .manual_layout = true,
                                    .remove_request = &remove});
      curve_ref_lines_menu(w.curves[i].ref_lines);
      curve_area_menu(3, w.curves[i].area);
      ImGui::PopID();
    }
    channel_picker_menu(ds, 0);
    channel_calibration_menu(ds, 0);
    channel_filter_menu(ds, 1);
  });
  // No click is made, so a request, a changed list or a pending range here could only come from
  // drawing the menus.
  EXPECT_FALSE(calibration);
  EXPECT_FALSE(remove);
  EXPECT_EQ(w.curves.size(), 2u);
  EXPECT_EQ(w.settings.time.area_heights.size(), 3u);
  EXPECT_EQ(w.ref_time, 1.0);
  EXPECT_FALSE(w.pending_x_range);
}

TEST(TimeMenus, SettingsPopupOpensOnARightClickAndShowsItsSideWindows) {
  testing::TimeWindows t(session());
  PlotWindow& w = t.add({0, 1}, {20, 20});
  // The plot has to be laid out before a right click can land on it.
  t.frames(2);
  t.right_click({400, 250});
  EXPECT_TRUE(t.menu_open());
  w.minmax_open = true;
  t.frames(2);
  // ImGui identifies a window by the part from "###" on, so the title in front can change with the
  // language without making it another window.
  EXPECT_GT(t.ui.window_rect("Max & Min###maxmin_wnd0").GetWidth(), 100.0f);
  // The rows are filled in while the side window is drawn, so they exist only after the frames
  // above.
  ASSERT_TRUE(w.minmax_rows.rows);
  EXPECT_EQ(w.minmax_rows.rows->size(), 2u);
  EXPECT_EQ((*w.minmax_rows.rows)[0].label, "speed [km/h]");
}

TEST(TimeMenus, MoveToWindowMovesTheCursorOnEnter) {
  testing::TimeWindows t(session());
  PlotWindow& w = t.add({0}, {20, 20});
  open_move_to(w, 1.0);
  t.ui.mouse_move({1200, 780});
  t.frames(3);
  EXPECT_GT(t.ui.window_rect("###moveto_wnd0").GetWidth(), 10.0f);
  // The field opens with a text already in it. Ctrl+A selects that text so the typing replaces it,
  // and the comma is read as a decimal sign.
  t.ui.press(fw::Key::A, fw::kCtrl);
  t.frame();
  t.ui.type("7,25");
  t.frame();
  t.ui.press(fw::Key::Enter);
  t.frames(2);
  EXPECT_FALSE(w.moveto_open);
  EXPECT_DOUBLE_EQ(t.cursor, 7.25);
  // Beyond the end of the data the cursor lands on the end; letters leave it where it is.
  for (const char* text : {"99", "abc"}) {
    open_move_to(w, 1.0);
    w.moveto_text = text;
    t.frames(2);
    t.ui.press(fw::Key::Enter);
    t.frames(2);
    EXPECT_FALSE(w.moveto_open) << text;
    EXPECT_DOUBLE_EQ(t.cursor, 10.0) << text;
  }
}

}  // namespace
}  // namespace vexo
