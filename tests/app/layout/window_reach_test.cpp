// Windows stay reachable in whole headless frames: Maximise fills the area and, clicked
// again, gives the tiling or the window's rectangle back, in both arrangements; dialogs lie
// above the floating windows and Escape closes the topmost dialog only.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "VexoFramework/keyboard.h"
#include "VexoFramework/testing/headless.h"
#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "app/shell/app_update.h"
#include "app/shell/new_app_state.h"
#include "app/shell_test_support.h"
#include "app/ui/ui_state.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::Key;
using fw::testing::HeadlessUi;

class WindowReach : public ::testing::Test {
 protected:
  ScopedLang lang_{Lang::Fr};
  testing::TempHome home_;
  HeadlessUi ui_;

  // A session with a position pair, plot windows 1 and 2 and, when asked, the live map.
  AppState start(WindowArrangement arrangement, bool with_map) {
    AppState s = testing::started_app();
    s.view.arrangement = arrangement;
    s.loaded.session = testing::north_east_session();
    for (std::uint64_t id : {1, 2}) {
      s.view.windows.push_back(
          new_plot_window(id, "W" + std::to_string(id), {}, YLayoutSharedAuto{}));
    }
    if (with_map) testing::open_live_map(s);
    return s;
  }

  void run(AppState& s, int frames = 1) {
    ui_.frames(frames, [&] { app_update(s); });
  }

  // The tile bodies drawn in the last frame.
  static std::vector<ImRect> tile_rects() {
    std::vector<ImRect> out;
    for (const ImGuiWindow* w : GImGui->Windows) {
      if (w->Active && std::string_view(w->Name).find("/tile_") != std::string_view::npos)
        out.push_back(w->Rect());
    }
    return out;
  }

  // Position in ImGui's display order, back to front; -1 when not shown.
  static int display_index(std::string_view name_part) {
    for (int i = 0; i < GImGui->Windows.Size; ++i) {
      const ImGuiWindow* w = GImGui->Windows[i];
      if (w->Active && std::string_view(w->Name).find(name_part) != std::string_view::npos)
        return i;
    }
    return -1;
  }
};

void expect_fills(const ImRect& r, const ImRect& area) {
  EXPECT_NEAR(r.Min.x, area.Min.x, 2.0f);
  EXPECT_NEAR(r.Min.y, area.Min.y, 2.0f);
  EXPECT_NEAR(r.GetWidth(), area.GetWidth(), 2.0f);
  EXPECT_NEAR(r.GetHeight(), area.GetHeight(), 2.0f);
}

TEST_F(WindowReach, MaximiseInTheTilesShowsThePaneAloneAndAgainBringsTheTilingBack) {
  AppState s = start(WindowArrangement::Tiles, true);
  run(s, 2);
  ASSERT_EQ(tile_rects().size(), 3u);
  // The map's own button, as its title row raises it.
  s.view.map_state->maximize_request = true;
  run(s, 2);
  EXPECT_FALSE(s.view.map_state->maximize_request);  // never left for a floating window
  ASSERT_TRUE(s.view.maximized_pane);
  EXPECT_EQ(s.view.maximized_pane->kind, kPaneMap);
  ASSERT_EQ(tile_rects().size(), 1u);
  s.view.map_state->maximize_request = true;
  run(s, 2);
  EXPECT_FALSE(s.view.maximized_pane);
  EXPECT_EQ(tile_rects().size(), 3u);
}

TEST_F(WindowReach, FloatingMaximiseRemembersTheRectangleAndTheButtonGivesItBack) {
  AppState s = start(WindowArrangement::Floating, true);
  s.view.windows[0].restore_rect = RelativeRect{0.1f, 0.2f, 0.4f, 0.3f};
  s.view.map_state->pending_rect = RelativeRect{0.5f, 0.5f, 0.4f, 0.4f};
  run(s, 3);
  const ImRect central = ui_.window_rect("vexo_central");
  const char* plot = "W1###plot_window1";
  const char* map = "Carte GPS###gps_map_window42";
  const ImRect plot_before = ui_.window_rect(plot), map_before = ui_.window_rect(map);
  ASSERT_GT(plot_before.GetWidth(), 0.0f);
  ASSERT_GT(map_before.GetWidth(), 0.0f);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    s.view.windows[0].maximize_request = true;
    s.view.map_state->maximize_request = true;
    run(s, 3);
    expect_fills(ui_.window_rect(plot), central);
    expect_fills(ui_.window_rect(map), central);
    s.view.windows[0].maximize_request = true;
    s.view.map_state->maximize_request = true;
    run(s, 3);
    expect_fills(ui_.window_rect(plot), plot_before);
    expect_fills(ui_.window_rect(map), map_before);
  }
}

TEST_F(WindowReach, AboutOpensAboveAMaximisedWindowAndStaysAboveItWhenItIsClicked) {
  AppState s = start(WindowArrangement::Floating, false);
  s.dialogs.about.open = true;  // as at start, in the frame the saved windows come back
  s.view.windows[0].maximize_request = true;
  run(s, 3);
  const int about = display_index("###vexo_about");
  ASSERT_GE(about, 0);
  EXPECT_GT(about, display_index("###plot_window1"));
  EXPECT_GT(about, display_index("###plot_window2"));
  // A click on the maximised window, away from the About window, brings it forward.
  const ImRect central = ui_.window_rect("vexo_central");
  ui_.click({central.Min.x + 20, central.Max.y - 20}, [&] { app_update(s); });
  run(s);
  EXPECT_GT(display_index("###vexo_about"), display_index("###plot_window1"));
  // The pointer on the About window is over it, not over the window below.
  const ImRect rect = ui_.window_rect("À propos de VexoViewer###vexo_about");
  ui_.mouse_move(rect.GetCenter());
  run(s);
  ASSERT_TRUE(GImGui->HoveredWindow);
  EXPECT_NE(std::string_view(GImGui->HoveredWindow->RootWindow->Name).find("###vexo_about"),
            std::string_view::npos);
}

// The palette opened over a time plot the user has just clicked and zoomed with the wheel
// takes the wheel turned over it: the plot keeps its range, tiled or floating, maximised to
// lie under the palette.
TEST_F(WindowReach, TheWheelOverThePaletteLeavesThePlotUnderIt) {
  for (const WindowArrangement arrangement :
       {WindowArrangement::Tiles, WindowArrangement::Floating}) {
    SCOPED_TRACE(static_cast<int>(arrangement));
    AppState s = start(arrangement, false);
    s.view.windows.pop_back();
    PlotWindow& w = s.view.windows[0];
    w.curves.push_back(new_plot_curve(2, CurveColor{200, 40, 40, 255}, *s.loaded.session));
    if (arrangement == WindowArrangement::Floating) w.maximize_request = true;
    run(s, 3);
    const ImRect central = ui_.window_rect("vexo_central");
    const ImVec2 in_plot{central.GetCenter().x, central.Max.y - 60};
    ui_.click(in_plot, [&] { app_update(s); });
    run(s);
    const double full = w.view_end - w.view_start;
    ui_.wheel(2.0f);
    run(s, 2);
    ASSERT_LT(w.view_end - w.view_start, full);  // the wheel reaches the plot
    ui_.press(Key::K, fw::command_modifier());
    run(s, 3);
    const ImRect palette = ui_.window_rect("vexo_command_palette");
    ASSERT_GT(palette.GetWidth(), 0.0f);
    ASSERT_TRUE(central.Contains(palette.GetCenter()));
    const double start = w.view_start, end = w.view_end;
    for (const ImVec2 at :
         {palette.GetCenter(), ImVec2{palette.GetCenter().x, palette.Max.y - 8}}) {
      ui_.mouse_move(at);
      run(s);
      ui_.wheel(2.0f);
      run(s, 2);
      EXPECT_EQ(w.view_start, start) << at.y;
      EXPECT_EQ(w.view_end, end) << at.y;
    }
    EXPECT_TRUE(s.ui->command_palette.open);
  }
}

TEST_F(WindowReach, EscapeClosesTheTopmostDialogOnlyAndNotWhileThePaletteIsOpen) {
  AppState s = start(WindowArrangement::Floating, false);
  s.dialogs.about.open = true;
  run(s, 2);
  s.dialogs.close_session_dialog.open = true;  // opened later: on top
  run(s, 2);
  ASSERT_GT(display_index("###vexo_about"), 0);
  ASSERT_GT(display_index("###vexo_close_session"), display_index("###vexo_about"));

  ui_.press(Key::Escape);
  run(s, 2);
  EXPECT_FALSE(s.dialogs.close_session_dialog.open);
  EXPECT_TRUE(s.dialogs.about.open);

  // The open command palette takes Escape for itself.
  s.ui->command_palette.open = true;
  run(s);
  ui_.press(Key::Escape);
  run(s, 2);
  EXPECT_TRUE(s.dialogs.about.open);
  s.ui->command_palette.open = false;
  run(s);

  ui_.press(Key::Escape);
  run(s, 2);
  EXPECT_FALSE(s.dialogs.about.open);
}

}  // namespace
}  // namespace vexo
