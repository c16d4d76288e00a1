// The menu bar's mode selector, the Session, Windows and Display menus' commands that change
// the state directly, and the rows that stay dimmed until their window exists.
#include <gtest/gtest.h>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/headless.h"
#include "app/commands/command_run.h"
#include "app/menus/menu_bodies.h"
#include "app/menus_test_support.h"
#include "app/shell_test_support.h"
#include "i18n/i18n.h"
#include "session/menus/window_builders.h"
#include "session/view/tabs.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;
using testing::MenuHost;

// The selector is recognised by the accent tint that fills its chosen segment. No vertex of that
// colour may appear before a session is loaded. Afterwards the tinted area marks the raw mode, and
// a click just to its right picks the comparison.
TEST(MenuBar, ModeSelectorOnlyWithASessionAndCompareDropsTheJoinedLaps) {
  HeadlessUi ui;
  ScopedLang lang(Lang::Fr);
  AppState s;
  const ImU32 selected = fw::to_im_u32(fw::current_palette().accent_tint);
  ui.frame(testing::menu_bar_frame(s));
  EXPECT_EQ(ui.count_vertices(selected), 0u);

  s.loaded.session = testing::small_session(10, {"rpm"});
  s.loaded.lap_view = testing::small_session(5, {"rpm"});
  // A lap view and a joined segment are put in place first, so that the switch to comparison has
  // something to drop.
  s.loaded.joined_segments = {{0.0, 0.4, 0.0}};
  ui.frame(testing::menu_bar_frame(s));
  // Starts inside out, so the first vertex added sets both corners. If nothing is drawn in the
  // tint the width stays negative and the ASSERT below stops the test before it clicks at a
  // meaningless place.
  ImRect raw(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
  for (const auto& d : ui.draws()) {
    for (const auto& v : d.vertices) {
      if (v.col == selected) raw.Add(v.pos);
    }
  }
  ASSERT_GT(raw.GetWidth(), 0.0f);
  // 20 px past the tinted segment's right edge falls inside its neighbour. The frame callback runs
  // the command and the channel step itself, so the state can be read right after the click.
  ui.click({raw.Max.x + 20, raw.GetCenter().y}, testing::menu_bar_frame(s));
  EXPECT_TRUE(s.compare.compare_mode);
  EXPECT_FALSE(s.loaded.lap_view);
  EXPECT_TRUE(s.loaded.joined_segments.empty());
}

TEST(MenuBar, ClickingATitleOpensItsMenuBelowIt) {
  HeadlessUi ui;
  ScopedLang lang(Lang::Fr);
  AppState s;
  ui.frame(testing::menu_bar_frame(s));
  const ImGuiStyle& style = ImGui::GetStyle();
  // The first title has no icon to look for, so its place is worked out: 15 px in from the window
  // padding, and half a frame height down to hit the middle of the bar's row.
  const ImVec2 file_title{style.WindowPadding.x + 15,
                          style.WindowPadding.y + ImGui::GetFrameHeight() * 0.5f};
  ui.click(file_title, testing::menu_bar_frame(s));
  // ImGui keeps an auto-sized popup hidden while it measures it on its first frame, so the rows
  // can be found in the draw lists only after further frames.
  ui.frames(2, testing::menu_bar_frame(s));
  // Exactly one popup is on the stack: the click opened one menu and no submenu with it.
  EXPECT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 1);
  const std::vector<ImRect> open_row = testing::icon_rects(ui, "folder-open");
  ASSERT_EQ(open_row.size(), 1u);
  EXPECT_GE(open_row[0].Min.y, 40.0f);  // below the bar, not over it
}

// Rows whose window is not here yet: with a session loaded they stay dimmed, a click sets
// nothing and leaves the menu open.
TEST(Menus, RowsOfMissingWindowsStayDimmed) {
  // One dimmed row: the menu body that draws it, the icon that locates it, and a reader for the
  // flag that a working click would set. The lambdas capture nothing, which lets them convert to
  // plain function pointers.
  struct Case {
    const char* what;
    void (*menu)(AppState&);
    const char* icon;
    std::size_t nth;  // which drawing of the icon
    bool (*set)(const AppState&);
  };
  const Case cases[] = {
      {"3D view", [](AppState& s) { testing::run_windows_menu(s, true); }, "rotate-3d", 0,
       [](const AppState& s) { return s.dialogs.view3d_open; }},
      {"3D environment", [](AppState& s) { testing::run_windows_menu(s, true); }, "sparkles", 0,
       [](const AppState& s) { return s.dialogs.splat_open; }},
      {"user guide", [](AppState& s) { run_command(s, help_menu(testing::menu_state(s, true))); },
       "book-open", 0, [](const AppState& s) { return s.dialogs.user_guide_requested; }},
  };
  ScopedLang lang(Lang::Fr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The interface and the state are new for each case, so neither an open popup nor a flag can
    // carry over from the case before.
    HeadlessUi ui;
    AppState s;
    s.loaded.session = testing::small_session(10, {"rpm", "pos_x"});
    s.loaded.file_meta.track_name = "Spa";
    MenuHost host([&] { c.menu(s); });
    ui.frames(2, host.frame());
    const std::vector<ImRect> drawn = testing::icon_rects(ui, c.icon);
    // Guards the index below: were the icon missing, drawn[c.nth] would read past the end.
    ASSERT_GT(drawn.size(), c.nth);
    ui.click(drawn[c.nth].GetCenter(), host.frame());
    // MenuHost::open() holds what BeginPopup returned at the start of a frame. A close asked for
    // by a row shows there one frame later, so the check needs frames after the click.
    ui.frames(2, host.frame());
    EXPECT_FALSE(c.set(s));
    EXPECT_TRUE(host.open());
  }
}

TEST(SessionMenu, SplitModeStartsCleanAndCannotBeEnteredTwice) {
  HeadlessUi ui;
  AppState s;
  s.loaded.session = testing::small_session(10, {"rpm"});
  // Leftovers of an earlier split, a pending cut and a confirmation request, which entering the
  // mode must clear.
  s.loaded.split_mode.pending_cuts = {0.5};
  s.loaded.split_mode.confirm_requested = true;
  MenuHost host([&] { run_command(s, session_menu(testing::menu_state(s, true))); });
  ui.frames(2, host.frame());
  ui.click(testing::icon_centre(ui, "scissors"), host.frame());
  EXPECT_TRUE(s.loaded.split_mode.active);
  EXPECT_FALSE(s.loaded.split_mode.confirm_requested);
  EXPECT_TRUE(s.loaded.split_mode.pending_cuts.empty());

  // A cut placed while the mode is active. If the row could be used again it would empty this list
  // as it did above; the size of 1 at the end shows that the click did nothing.
  s.loaded.split_mode.pending_cuts = {0.7};
  // A MenuHost opens its popup on its first frame only, and the first click may have closed it, so
  // the second attempt takes a new host.
  MenuHost again([&] { run_command(s, session_menu(testing::menu_state(s, true))); });
  ui.frames(2, again.frame());
  ui.click(testing::icon_centre(ui, "scissors"), again.frame());
  EXPECT_EQ(s.loaded.split_mode.pending_cuts.size(), 1u);
  EXPECT_TRUE(again.open());
}

// "Circuits…" alone acts without a session (see circuits_window_test.cpp).
TEST(SessionMenu, WithoutASessionNoRowActs) {
  HeadlessUi ui;
  AppState s;
  // The state is shared by the four clicks, so the flags checked after the loop cover every row
  // together. Each pass has its own host, which calls OpenPopup again.
  for (const char* icon : {"flag", "scissors", "git-compare-arrows", "car"}) {
    SCOPED_TRACE(icon);
    MenuHost host([&] { run_command(s, session_menu(testing::menu_state(s, false))); });
    ui.frames(2, host.frame());
    ui.click(testing::icon_centre(ui, icon), host.frame());
    // One more frame, so that open() would show a close caused by the click.
    ui.frame(host.frame());
    EXPECT_TRUE(host.open());
  }
  EXPECT_FALSE(s.dialogs.laps_split_open);
  EXPECT_FALSE(s.loaded.split_mode.active);
  EXPECT_FALSE(s.compare.compare_mode);
  EXPECT_FALSE(s.dialogs.vehicle_open);
}

// Rows that act with a session: each runs once and closes the menu. The comparison row
// drops the joined laps even when the comparison is already on.
TEST(SessionMenu, RowsWithASessionActAndCloseTheMenu) {
  // The comparing field is the value compare_mode has before the click, not the expected one. The
  // last case starts with the comparison on, to show that its row still drops the joined laps.
  const struct {
    const char* what;
    const char* icon;
    bool comparing;
  } cases[] = {
      {"lap split window", "flag", false},
      {"comparison from raw", "git-compare-arrows", false},
      {"comparison while comparing", "git-compare-arrows", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessUi ui;
    AppState s;
    s.loaded.session = testing::small_session(10, {"rpm"});
    // Two laps with the first one selected, a lap view, and a joined segment spanning the second
    // lap: all of it can be lost, so the checks can tell what each row drops from what it keeps.
    s.loaded.session_laps = {Lap{1, 0.0, 0.5, false}, Lap{2, 0.5, 0.9, false}};
    s.loaded.selected_laps = {1};
    s.loaded.lap_view = testing::small_session(5, {"rpm"});
    s.loaded.joined_segments = {{0.5, 0.9, 0.0}};
    s.compare.compare_mode = c.comparing;
    // The channel step follows the command in the same body, as it follows it in menu_bar_frame,
    // so what the row asked for is applied before the checks read the state.
    MenuHost host([&] {
      run_command(s, session_menu(testing::menu_state(s, true)));
      testing::apply_channel_step(s);
    });
    ui.frames(2, host.frame());
    ui.click(testing::icon_centre(ui, c.icon), host.frame());
    ui.frame(host.frame());
    EXPECT_FALSE(host.open());
    // Going through string_view compares the text; comparing the two char pointers would compare
    // addresses.
    const bool comparison = std::string_view(c.icon) == "git-compare-arrows";
    // The expectations follow from the row. The flag row opens the split window and keeps the lap
    // view and the joined segment. The comparison row leaves the split window closed, turns
    // compare_mode on or keeps it on, and drops both.
    EXPECT_EQ(s.dialogs.laps_split_open, !comparison);
    EXPECT_EQ(s.compare.compare_mode, comparison || c.comparing);
    EXPECT_EQ(s.loaded.lap_view.has_value(), !comparison);
    EXPECT_EQ(s.loaded.joined_segments.empty(), comparison);
    EXPECT_EQ(s.loaded.selected_laps, std::vector<std::size_t>{1});  // kept for the Raw view
  }
}

TEST(WindowsMenu, WindowsShareOneCounterAndNeedASession) {
  ScopedLang lang(Lang::En);
  AppState s;
  // With no session the call must add no window and use up no number, so the counter still reads
  // 1. The three windows opened later take 1, 2 and 3 whatever their kind, which leaves it at 4.
  open_time_window(s.loaded, s.view);
  EXPECT_TRUE(s.view.windows.empty());
  EXPECT_EQ(s.view.next_window_id, 1u);
  s.loaded.session = testing::small_session(10, {"acc_x", "acc_y"});
  open_time_window(s.loaded, s.view);
  open_plot_window_of_kind(s.loaded, s.view, PlotKind::Trend, "Trend");
  open_gg_window(s.loaded, s.view);
  ASSERT_EQ(s.view.windows.size(), 3u);
  EXPECT_EQ(s.view.windows[0].title, "Time graph — #1");
  EXPECT_EQ(s.view.windows[1].title, "Trend — #2");
  EXPECT_EQ(s.view.windows[1].kind, PlotKind::Trend);
  EXPECT_EQ(s.view.windows[2].kind, PlotKind::Gg);
  // Guards the access to curves[0]. Channels are given by their index in the session, here 0 for
  // acc_x and 1 for acc_y.
  ASSERT_EQ(s.view.windows[2].curves.size(), 2u);
  EXPECT_EQ(s.view.windows[2].curves[0].channel, 1u);  // acc_y, lateral, first
  EXPECT_EQ(s.view.next_window_id, 4u);
}

// Without a latitude/longitude pair the row still opens the map, with no track, so that its
// settings menu can name the channels; a second click adds no second map.
TEST(WindowsMenu, GpsMapOpensWithoutPositionsSoAPairCanBePicked) {
  HeadlessUi ui;
  AppState s;
  s.loaded.session = testing::small_session(10, {"rpm"});
  // Two clicks, each through its own host because the first click closes the menu. The same checks
  // run after both: map_counter is 1 after the first and must still be 1 after the second.
  for (int click = 0; click < 2; ++click) {
    // run_windows_menu leaves has_position at its default of false, so the row is drawn as it is
    // when no position pair is known.
    MenuHost host([&] { testing::run_windows_menu(s, true); });
    ui.frames(2, host.frame());
    ui.click(testing::icon_centre(ui, "map"), host.frame());
    ui.frame(host.frame());
    ASSERT_TRUE(s.view.map_state);
    EXPECT_TRUE(s.view.map_state->track_points.empty());
    EXPECT_EQ(s.view.map_counter, 1u);
    EXPECT_FALSE(host.open());
  }
}

// The video view row opens one more view, numbered on from the video's own counter, and only
// while a video is attached; dimmed, a click adds nothing and leaves the menu open.
TEST(WindowsMenu, VideoViewRowAddsAViewOnlyWithAVideo) {
  ScopedLang lang(Lang::Fr);
  for (const bool attached : {true, false}) {
    SCOPED_TRACE(attached);
    HeadlessUi ui;
    AppState s;
    if (attached) {
      s.media.video = new_video_window(VideoSource{.path = "run.mp4"});
      // The only view gets number 4 and the counter 5, so the numbers no longer match the
      // positions in the list. The added view must then be 5; a number taken from the list's size
      // would be 2.
      s.media.video->views[0].view_id = 4;
      s.media.video->next_view_id = 5;
    }
    // The session counts as not loaded in both cases, so the attached video alone decides whether
    // the row acts.
    MenuHost host([&] { testing::run_windows_menu(s, false); });
    ui.frames(2, host.frame());
    ui.click(testing::icon_centre(ui, "video"), host.frame());
    ui.frame(host.frame());
    EXPECT_EQ(host.open(), !attached);
    if (!attached) {
      EXPECT_FALSE(s.media.video);
      // Without a video there is nothing to dereference, so the checks on its views are skipped.
      continue;
    }
    ASSERT_EQ(s.media.video->views.size(), 2u);
    EXPECT_EQ(s.media.video->views[1].view_id, 5u);
    EXPECT_EQ(s.media.video->next_view_id, 6u);
  }
}

TEST(DisplayMenu, ArrangeInGridNeedsASessionAndFloatingWindows) {
  const struct {
    bool loaded;
    WindowArrangement arrangement;
    // The expected arrange_grid_request after the click. Zero means the row was dimmed, and the
    // last check relies on that too: the menu stays open exactly when nothing was requested.
    unsigned request;
  } cases[] = {
      {false, WindowArrangement::Floating, 0},
      {true, WindowArrangement::Tiles, 0},
      {true, WindowArrangement::Floating, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.loaded << " " << static_cast<int>(c.arrangement));
    HeadlessUi ui;
    AppState s;
    s.view.arrangement = c.arrangement;
    // Whether a session is loaded reaches the menu as a flag through menu_state, so no case has to
    // build one.
    MenuHost host([&] {
      run_command(s, display_menu(testing::menu_state(s, c.loaded), s.prefs.user.appearance));
    });
    ui.frames(2, host.frame());
    ui.click(testing::icon_centre(ui, "grid-2x2"), host.frame());
    ui.frame(host.frame());
    EXPECT_EQ(s.view.central.arrange_grid_request, c.request);
    EXPECT_EQ(host.open(), c.request == 0);
  }
}

TEST(DisplayMenu, LanguageChoiceSwitchesAtOnceAndIsStored) {
  // The choice writes the preferences file into the home folder, and the last check looks for it
  // there.
  testing::TempHome home;
  ScopedLang lang(Lang::Fr);
  HeadlessUi ui;
  AppState s;
  MenuHost host(
      [&] { run_command(s, language_menu(testing::menu_state(s, s.loaded.session.has_value()))); });
  ui.frames(2, host.frame());
  const ImGuiStyle& style = ImGui::GetStyle();
  const float line = ImGui::GetTextLineHeight();
  // The language rows are found by position, as the middle of the second one. MenuHost puts the
  // popup at (100, 100). With a padding of 8, a line of 13 and a spacing of 4, the second row
  // starts at y = 125 and the click lands at 131.5, half a line lower.
  const ImVec2 english{100 + style.WindowPadding.x + 20,
                       100 + style.WindowPadding.y + line * 1.5f + style.ItemSpacing.y};
  ui.click(english, host.frame());
  ui.frame(host.frame());
  EXPECT_EQ(s.prefs.user.lang, Lang::En);
  EXPECT_TRUE(is_english());
  EXPECT_FALSE(host.open());
  EXPECT_TRUE(std::filesystem::exists(home.path() / ".vexo3d_viewer_prefs.json"));
}

// The titles the program wrote follow the switch, in every tab; those the user or a channel
// gave stay.
TEST(DisplayMenu, LanguageChoiceRewritesTheProgramsOwnTitles) {
  testing::TempHome home;
  ScopedLang lang(Lang::Fr);
  HeadlessUi ui;
  AppState s;
  // Every window gets the same id, since the rewriting is judged by title and kind and the ids
  // play no part in the checks.
  const auto window = [](std::string title, PlotKind kind) {
    PlotWindow w = new_plot_window(1, std::move(title), {}, YLayoutOverlay{});
    w.kind = kind;
    return w;
  };
  // "Panneau 1" is the French default and becomes "Panel 1". "Essais" is a name of the user's own,
  // and "Panneau 12b" only resembles a default, since its number is followed by a letter. Both
  // must stay.
  s.view.tabs = {new_panel_tab("Panneau 1"), new_panel_tab("Essais"), new_panel_tab("Panneau 12b")};
  // A title is rewritten only if it is the default of the window's own kind. "Jauges — #2" on a
  // Time window therefore stays, while "Jauges — #4" on a Gauge window below becomes "Gauges —
  // #4". "X/Y — #5" reads the same after the switch, and the reference lap title is translated
  // although it carries no number.
  s.view.windows = {window("Graphe temporel — #3", PlotKind::Time),
                    window("speed — #1", PlotKind::Time), window("Jauges — #2", PlotKind::Time),
                    window("X/Y — #5", PlotKind::Xy),
                    window("Écart au tour de référence", PlotKind::Time)};
  // These windows are stored in the second tab rather than in the view's current list, which shows
  // that the rewriting reaches both places.
  s.view.tabs[1].windows = {window("Jauges — #4", PlotKind::Gauge),
                            window("Rapport d'écart — #6", PlotKind::DeltaReport)};
  MenuHost host(
      [&] { run_command(s, language_menu(testing::menu_state(s, s.loaded.session.has_value()))); });
  ui.frames(2, host.frame());
  const ImGuiStyle& style = ImGui::GetStyle();
  const float line = ImGui::GetTextLineHeight();
  ui.click({100 + style.WindowPadding.x + 20,
            100 + style.WindowPadding.y + line * 1.5f + style.ItemSpacing.y},
           host.frame());
  // If the computed click missed the English row, the title checks would fail for the wrong
  // reason, so the test stops here.
  ASSERT_EQ(s.prefs.user.lang, Lang::En);
  const auto titles = [](const std::vector<PlotWindow>& ws) {
    std::vector<std::string> out;
    for (const PlotWindow& w : ws) out.push_back(w.title);
    return out;
  };
  EXPECT_EQ(titles(s.view.windows),
            (std::vector<std::string>{"Time graph — #3", "speed — #1", "Jauges — #2", "X/Y — #5",
                                      "Delta to reference lap"}));
  EXPECT_EQ(titles(s.view.tabs[1].windows),
            (std::vector<std::string>{"Gauges — #4", "Delta report — #6"}));
  EXPECT_EQ(collect_tab_names(s.view.tabs),
            (std::vector<std::string>{"Panel 1", "Essais", "Panneau 12b"}));
}

}  // namespace
}  // namespace vexo
