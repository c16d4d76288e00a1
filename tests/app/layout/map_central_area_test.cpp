// The central area's own contents in whole headless frames: the floating map placed from
// its saved rectangle and reporting its place back, the map pane of the tiles, a closed map
// dropped in either arrangement after the line it placed is handed over, the hint only
// while no session is loaded, the tab bar's row passing the tabs' requests on, and the
// panes' titles kept clear of the focus outline.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/testing/headless.h"
#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "app/frame_lookup_support.h"
#include "app/shell/app_update.h"
#include "app/shell/new_app_state.h"
#include "app/shell_test_support.h"
#include "session/layout/window_refresh.h"
#include "testing/headless_item_lookup.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;

class MapCentralArea : public ::testing::Test {
 protected:
  ScopedLang lang_{Lang::Fr};
  testing::TempHome home_;
  HeadlessUi ui_;

  // A fresh application with, when asked, a session driving north-east at 10 Hz.
  AppState start(bool with_session) {
    AppState s = testing::started_app();
    if (with_session) s.loaded.session = testing::north_east_session();
    return s;
  }
  static void open_map(AppState& s) { testing::open_live_map(s); }

  void run(AppState& s, int frames = 1) {
    ui_.frames(frames, [&] { app_update(s); });
  }
};

TEST_F(MapCentralArea, FloatingMapOpensInItsSavedQuarterAndReportsItsPlace) {
  AppState s = start(true);
  s.view.arrangement = WindowArrangement::Floating;
  open_map(s);
  s.view.map_state->pending_rect = RelativeRect{0.5f, 0.5f, 0.5f, 0.5f};
  run(s, 3);
  ASSERT_TRUE(s.view.map_state);
  EXPECT_FALSE(s.view.map_state->pending_rect);
  const ImRect central = ui_.window_rect("vexo_central");
  const ImRect map = ui_.window_rect("Carte GPS###gps_map_window42");
  ASSERT_GT(map.GetWidth(), 0.0f);
  EXPECT_NEAR(map.Min.x, central.Min.x + central.GetWidth() / 2, 2.0f);
  EXPECT_NEAR(map.Min.y, central.Min.y + central.GetHeight() / 2, 2.0f);
  EXPECT_NEAR(map.GetWidth(), central.GetWidth() / 2, 2.0f);
  ASSERT_TRUE(s.view.map_state->settings.map_rect);
  const RelativeRect r = *s.view.map_state->settings.map_rect;
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(r[i], 0.5f, 0.01f) << i;
  // A maximise request fills the central area from its corner at the next frames.
  s.view.map_state->maximize_request = true;
  run(s, 2);
  EXPECT_NEAR(ui_.window_rect("Carte GPS###gps_map_window42").Min.x, central.Min.x, 2.0f);
  EXPECT_NEAR(s.view.map_state->settings.map_rect->at(2), 1.0f, 0.02f);
}

TEST_F(MapCentralArea, TheMapPaneOfTheTilesDrawsTheLiveMap) {
  AppState s = start(true);
  s.view.arrangement = WindowArrangement::Tiles;
  open_map(s);
  ASSERT_FALSE(s.view.map_state->overlay_cache);
  run(s, 2);
  ASSERT_TRUE(s.view.map_state);
  EXPECT_TRUE(s.view.map_state->overlay_cache);  // made by the map view on its first frame
  EXPECT_TRUE(s.view.map_state->fitted);
  EXPECT_EQ(ui_.window_rect("Carte GPS###gps_map_window42").GetWidth(), 0.0f);
}

TEST_F(MapCentralArea, AClosedMapGoesInBothArrangementsAfterItsLinesAreHandedOver) {
  for (const auto arrangement : {WindowArrangement::Floating, WindowArrangement::Tiles}) {
    SCOPED_TRACE(static_cast<int>(arrangement));
    AppState s = start(true);
    s.view.arrangement = arrangement;
    open_map(s);
    run(s);
    const GateConfig gate{{45.0005, 4.9995}, {45.0005, 5.0015}};
    const Seg split{{45.001, 5.0}, {45.001, 5.002}};
    s.view.map_state->placed_gate = gate;
    s.view.map_state->placed_split = split;
    s.view.map_state->open = false;
    run(s);
    EXPECT_FALSE(s.view.map_state);
    EXPECT_EQ(s.analysis.lap_config.gate, gate);
    ASSERT_EQ(s.loaded.sector_lines.size(), 1u);
    EXPECT_EQ(s.loaded.sector_lines[0], split);
  }
}

TEST_F(MapCentralArea, APlacedLineIsTakenInTheFrameThatDrewTheMapAndOnlyOnce) {
  AppState s = start(true);
  open_map(s);
  run(s);
  const Seg split{{45.001, 5.0}, {45.001, 5.002}};
  s.view.map_state->placed_split = split;
  run(s, 3);
  ASSERT_TRUE(s.view.map_state);
  EXPECT_FALSE(s.view.map_state->placed_split);
  EXPECT_EQ(s.loaded.sector_lines, std::vector<Seg>{split});
  // The next frame's map reads it from the frame's context.
  const FrameContext ctx = build_frame_context(s.loaded, s.compare, s.view, s.analysis, s.media);
  EXPECT_EQ(std::vector<Seg>(ctx.split_lines.begin(), ctx.split_lines.end()),
            std::vector<Seg>{split});
}

TEST_F(MapCentralArea, TheHintShowsOnlyWithoutASession) {
  const struct {
    WindowArrangement arrangement;
    bool session;
    bool hint;
  } cases[] = {
      {WindowArrangement::Floating, false, true},
      {WindowArrangement::Floating, true, false},
      {WindowArrangement::Tiles, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("{} {}", static_cast<int>(c.arrangement), c.session));
    AppState s = start(c.session);
    s.view.arrangement = c.arrangement;
    run(s, 2);
    const ImRect central = ui_.window_rect("vexo_central");
    const auto text = fw::testing::drawn_extent(ui_, fw::to_im_u32(fw::current_palette().text),
                                                fw::testing::Drawn::Glyphs, central);
    EXPECT_EQ(text.count > 0, c.hint);
    if (c.hint) {
      // Centred in the whole panel.
      EXPECT_NEAR(text.bounds.GetCenter().x, central.GetCenter().x, 3.0f);
      EXPECT_NEAR(text.bounds.GetCenter().y, central.GetCenter().y, 3.0f);
    }
  }
}

TEST_F(MapCentralArea, TheTabBarRowPassesTheNewTabRequestOn) {
  AppState s = start(false);
  run(s, 2);
  const ImRect bar = ui_.window_rect("tab_bar");
  ASSERT_GT(bar.GetHeight(), 0.0f);
  // The row is one control high between two spaces of 2 points.
  EXPECT_GE(bar.GetHeight(), ImGui::GetFrameHeight() + 4.0f);
  const ImGuiID plus = testing::window_item_id(testing::find_window_by_part("tab_bar"), {"+"});
  const auto body = [&] { app_update(s); };
  const auto at = testing::point_on_item_rightwards(
      ui_, body, plus, {bar.Min.x + 2, bar.GetCenter().y}, bar.Max.x, 4.0f);
  ASSERT_TRUE(at);
  ui_.click(*at, body);
  ASSERT_EQ(s.view.tabs.size(), 2u);
  EXPECT_EQ(s.view.active_tab, 1u);
  EXPECT_EQ(s.view.tabs[1].name, "Panneau 2");
}

TEST_F(MapCentralArea, PaneTitlesKeepTheInnerPaddingOfWindowTitles) {
  AppState s = start(true);
  s.view.arrangement = WindowArrangement::Tiles;
  open_map(s);
  PlotWindow w = testing::window_of_channels(*s.loaded.session, {2});
  w.title = "rpm — #1";
  s.view.windows.push_back(std::move(w));
  const float pad = ImGui::GetStyle().FramePadding.x;
  // Each pane in turn carries the focus outline along its edges.
  for (const PaneRef focused : {PaneRef{kPanePlot, 1}, PaneRef{kPaneMap, 0}}) {
    SCOPED_TRACE(static_cast<int>(focused.kind));
    s.view.central.focused_pane = focused;
    run(s, 2);
    std::vector<ImRect> panes;
    for (const ImGuiWindow* win : ImGui::GetCurrentContext()->Windows) {
      if (win->Active && std::string_view(win->Name).find("/tile_") != std::string_view::npos) {
        panes.push_back(win->Rect());
      }
    }
    ASSERT_EQ(panes.size(), 2u);
    for (const char* title : {"rpm — #1", "Carte GPS"}) {
      SCOPED_TRACE(title);
      int in_pane = 0;
      for (const ImRect& t : testing::text_rects(ui_, title)) {
        for (const ImRect& pane : panes) {
          if (!pane.Contains(t)) continue;
          ++in_pane;
          EXPECT_GE(t.Min.x, pane.Min.x + pad - 0.5f);
        }
      }
      EXPECT_EQ(in_pane, 1);
    }
  }
}

}  // namespace
}  // namespace vexo
