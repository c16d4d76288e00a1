// The lap strip in headless frames of the main window: what clicks on a card and on a sector
// time do, the keys, the marker bars, a joined view's axis, and the Display menu's row.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/headless.h"
#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "app/commands/command_run.h"
#include "app/menus/menu_bodies.h"
#include "app/menus_test_support.h"
#include "app/shell/app_update.h"
#include "app/shell/new_app_state.h"
#include "app/shell_test_support.h"
#include "plot_model/common/plot_window.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;

// Five laps over 60 s: out, three complete laps with three sectors each, in.
AppState session_with_laps() {
  AppState s = new_app_state(std::nullopt, std::make_unique<fw::testing::ScriptedFileDialogs>());
  s.dialogs.about.open = false;
  s.loaded.session = testing::small_session(600, {"rpm"});
  const double durations[] = {12.0, 11.0, 10.5, 11.2, 15.3};
  double t = 0.0;
  for (double d : durations) {
    s.loaded.session_laps.push_back(Lap{s.loaded.session_laps.size() + 1, t, t + d, false});
    t += d;
  }
  s.loaded.sector_times = {{}, {3.0, 4.0, 4.0}, {3.0, 3.5, 4.0}, {3.2, 4.0, 4.0}, {}};
  s.loaded.lap_speeds = {150, 180, 182, 179, 120};
  s.loaded.cursor_time = 50.0;
  return s;
}

struct Strip {
  testing::TempHome home;
  ScopedLang lang{Lang::En};
  HeadlessUi ui;
  AppState s = session_with_laps();

  std::function<void()> frame() {
    return [this] { app_update(s); };
  }
  // Rows, cards, the cards' row and the panel each take their height from the last frame:
  // the strip stands still from its sixth frame.
  void settle() { ui.frames(6, frame()); }
  ImRect card(std::size_t lap) const { return ui.child_rect(fmt::format("carte_tour_{}_", lap)); }
  // A point of the card's title row, away from its sector times.
  ImVec2 title_of(std::size_t lap) const {
    const ImRect r = card(lap);
    EXPECT_GT(r.GetWidth(), 0.0f) << "card " << lap << " not drawn";
    return {r.Min.x + 20, r.Min.y + 14};
  }
  // The first sector time of the card.
  ImVec2 first_sector_of(std::size_t lap) const {
    const ImRect r = card(lap);
    return {r.Min.x + 18, r.Max.y - 14};
  }
  void click_with(ImVec2 at, int button, std::uint8_t mods) {
    ui.mouse_move(at);
    ui.frame(frame());
    ui.mouse_down(button);
    if (mods) ui.press(fw::Key::LeftShift, mods);
    ui.frame(frame());
    ui.mouse_up(button);
    if (mods) ui.press(fw::Key::LeftShift, mods);
    ui.frame(frame());
  }
};

TEST(LapStrip, ClickOnACardSelectsItsLapAndPutsTheCursorAtItsStart) {
  Strip t;
  t.settle();
  EXPECT_GT(t.ui.window_rect("lap_bar").GetHeight(), 60.0f);
  t.ui.click(t.title_of(3), t.frame());
  EXPECT_EQ(t.s.loaded.selected_lap, 3u);
  EXPECT_DOUBLE_EQ(t.s.loaded.cursor_time, t.s.loaded.session_laps[3].start);
  EXPECT_FALSE(t.s.compare.compare_mode);
  EXPECT_FALSE(t.s.loaded.reference_lap_pin);
}

TEST(LapStrip, ShiftClickTicksTheLapInTheComparisonAndASecondOneUnticksIt) {
  Strip t;
  t.settle();
  t.click_with(t.title_of(2), 0, fw::kShift);
  EXPECT_TRUE(t.s.compare.compare_mode);
  ASSERT_EQ(t.s.compare.compared_entries.size(), 1u);
  EXPECT_EQ(t.s.compare.compared_entries[0].lap, 2u);
  EXPECT_FALSE(compared_file_index(t.s.compare.compared_entries[0].source));
  EXPECT_EQ(t.s.loaded.selected_lap, 0u);  // not a plain click

  t.settle();
  t.click_with(t.title_of(2), 0, fw::kShift);
  EXPECT_TRUE(t.s.compare.compared_entries.empty());
  EXPECT_TRUE(t.s.compare.compare_mode);
}

TEST(LapStrip, RightClickPinsTheReference) {
  Strip t;
  t.settle();
  t.click_with(t.title_of(1), 1, 0);
  EXPECT_EQ(t.s.loaded.reference_lap_pin, 1u);
  EXPECT_EQ(t.s.loaded.selected_lap, 0u);
}

TEST(LapStrip, ClickOnASectorTimeZoomsToItAndIsNoCardClick) {
  Strip t;
  t.s.view.windows.push_back(
      new_plot_window(1, "W", {new_plot_curve(0, {}, *t.s.loaded.session)}, YLayoutSharedAuto{}));
  t.s.view.next_window_id = 2;
  t.settle();
  t.ui.click(t.first_sector_of(2), t.frame());
  const Lap& lap = t.s.loaded.session_laps[2];
  EXPECT_DOUBLE_EQ(t.s.loaded.cursor_time, lap.start);
  ASSERT_EQ(t.s.view.windows.size(), 1u);
  EXPECT_EQ(t.s.view.windows[0].zoom_undo.size(), 1u);
  t.ui.frame(t.frame());
  EXPECT_NEAR(t.s.view.windows[0].view_start, lap.start, 1e-6);
  EXPECT_NEAR(t.s.view.windows[0].view_end, lap.start + 3.0, 1e-6);
  EXPECT_EQ(t.s.loaded.selected_lap, 0u);
  EXPECT_FALSE(t.s.compare.compare_mode);
}

TEST(LapStrip, WithJoinedLapsTheCursorGoesToTheJoinedAxis) {
  Strip t;
  // Laps 1 and 3 joined: lap 1 at 0 s, lap 3 at 11 s of the joined axis.
  const auto& laps = t.s.loaded.session_laps;
  t.s.loaded.lap_view = testing::small_session(222, {"rpm"});
  t.s.loaded.joined_segments = {{laps[1].start, laps[1].end, 0.0},
                                {laps[3].start, laps[3].end, 11.0}};
  t.s.loaded.joined_total_s = 22.2;
  t.settle();
  t.ui.click(t.title_of(3), t.frame());
  EXPECT_EQ(t.s.loaded.selected_lap, 3u);
  EXPECT_DOUBLE_EQ(t.s.loaded.cursor_time, 11.0);
  t.ui.click(t.title_of(2), t.frame());
  EXPECT_EQ(t.s.loaded.selected_lap, 2u);
  EXPECT_DOUBLE_EQ(t.s.loaded.cursor_time, 11.0);  // lap 2 is not in the joined view
}

TEST(LapStrip, KeysMoveTheCurrentLapOnlyWhileTheStripShowsLaps) {
  Strip t;
  t.settle();
  t.ui.press(fw::Key::Down);
  t.ui.frame(t.frame());
  EXPECT_EQ(t.s.loaded.selected_lap, 1u);
  EXPECT_DOUBLE_EQ(t.s.loaded.cursor_time, t.s.loaded.session_laps[1].start);
  t.ui.press(fw::Key::R);
  t.ui.frame(t.frame());
  EXPECT_EQ(t.s.loaded.reference_lap_pin, 1u);

  t.s.view.lap_strip_shown = false;
  t.ui.press(fw::Key::Down);
  t.ui.press(fw::Key::R);
  t.ui.frame(t.frame());
  EXPECT_EQ(t.s.loaded.selected_lap, 1u);
  EXPECT_TRUE(t.ui.window_rect("lap_bar").GetWidth() == 0.0f);

  t.s.view.lap_strip_shown = true;
  t.s.loaded.session_laps.clear();
  t.s.loaded.sector_times.clear();
  t.s.loaded.reference_lap_pin.reset();
  t.ui.press(fw::Key::Down);
  t.ui.press(fw::Key::R);
  t.ui.frame(t.frame());
  EXPECT_EQ(t.s.loaded.selected_lap, 1u);
  EXPECT_FALSE(t.s.loaded.reference_lap_pin);
  EXPECT_TRUE(t.ui.window_rect("lap_bar").GetWidth() == 0.0f);
}

// Vertices of a colour inside a rectangle that their command's clip rectangle lets show.
std::size_t shown_vertices(const HeadlessUi& ui, ImU32 colour, ImRect within) {
  std::size_t n = 0;
  for (const fw::testing::DrawnCommand& d : ui.draws()) {
    const ImRect clip(d.clip.x, d.clip.y, d.clip.z, d.clip.w);
    for (const ImDrawVert& v : d.vertices) {
      if (v.col == colour && within.Contains(v.pos) && clip.Contains(v.pos)) ++n;
    }
  }
  return n;
}

TEST(LapStrip, MarkerBarsFollowTheCursorOrTheComparison) {
  Strip t;
  // On the boundary between laps 1 and 2 both cards carry the cursor's bar.
  t.s.loaded.cursor_time = t.s.loaded.session_laps[2].start;
  t.settle();
  const fw::Palette& p = fw::current_palette();  // the theme's, once a frame installed it
  const ImU32 cursor = fw::to_im_u32(p.cursor);
  EXPECT_EQ(shown_vertices(t.ui, cursor, t.card(0)), 0u);
  EXPECT_GT(shown_vertices(t.ui, cursor, t.card(1)), 0u);
  EXPECT_GT(shown_vertices(t.ui, cursor, t.card(2)), 0u);
  EXPECT_EQ(shown_vertices(t.ui, cursor, t.card(3)), 0u);

  // In compare mode only the ticked lap has a bar, in its entry's colour.
  const fw::Color c = p.series[5];
  t.s.compare.compare_mode = true;
  t.s.compare.compared_entries.push_back(
      ComparedEntry{CompareMain{}, 3, 0.0, {c.r, c.g, c.b, c.a}});
  t.settle();
  for (std::size_t lap = 0; lap < 5; ++lap) {
    EXPECT_EQ(shown_vertices(t.ui, cursor, t.card(lap)), 0u) << lap;
    EXPECT_EQ(shown_vertices(t.ui, fw::to_im_u32(c), t.card(lap)) > 0, lap == 3) << lap;
  }
}

TEST(LapStrip, CardsShareOneHeightAndAreAtLeast150Wide) {
  const struct {
    const char* what;
    std::vector<std::vector<double>> sectors;
    bool theoretical;
  } cases[] = {
      {"some laps with sectors", {{}, {3.0, 4.0, 4.0}, {3.0, 3.5, 4.0}, {3.2, 4.0, 4.0}, {}}, true},
      {"one lap with many sectors",
       {{}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {}, {}, {}},
       true},
      {"no sectors", {}, false},
  };
  float no_sector_height = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Strip t;
    t.s.loaded.sector_times = c.sectors;
    t.settle();
    const float height = t.card(0).GetHeight();
    for (std::size_t lap = 0; lap < 5; ++lap) {
      EXPECT_FLOAT_EQ(t.card(lap).GetHeight(), height) << lap;
      const bool wide = c.sectors.size() > lap && c.sectors[lap].size() > 8;
      if (wide) {
        EXPECT_GT(t.card(lap).GetWidth(), 12 + 150 + 10.0f) << lap;
      } else {
        EXPECT_FLOAT_EQ(t.card(lap).GetWidth(), 12 + 150 + 10.0f) << lap;
      }
    }
    // The theoretical pill's star is the only one drawn at its size.
    EXPECT_EQ(testing::icon_rects(t.ui, "star", 10).size(), c.theoretical ? 1u : 0u);
    if (c.sectors.empty()) {
      no_sector_height = height;
    } else {
      EXPECT_GT(height, no_sector_height + 20);  // cases with sectors come first
    }
  }
  EXPECT_GT(no_sector_height, 0.0f);
}

TEST(DisplayMenu, LapBarRowShowsAndHidesTheStripAndLeavesTheMenuOpen) {
  ScopedLang lang(Lang::Fr);
  HeadlessUi ui;
  AppState s;
  testing::MenuHost host([&] {
    run_command(s, display_menu(testing::menu_state(s, false), s.prefs.user.appearance));
  });
  ui.frames(2, host.frame());
  for (const bool shown : {false, true}) {
    const std::vector<ImRect> flag = testing::icon_rects(ui, "flag");
    ASSERT_EQ(flag.size(), 1u);
    ui.click(flag[0].GetCenter(), host.frame());
    EXPECT_EQ(s.view.lap_strip_shown, shown);
    EXPECT_TRUE(host.open());
  }
}

}  // namespace
}  // namespace vexo
