// The lap-split settings window: the cut, trigger, gate and standing-start controls edit the
// lap settings (and say so, so the laps are recomputed and standing-start changes saved),
// the lap rows zoom the time windows, highlight the fastest lap and erase or merge laps.
#include "app/laps/laps_split_window.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/testing/headless.h"
#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "app/frame_lookup_support.h"
#include "app/laps/lap_split_windows.h"
#include "app/menus_test_support.h"
#include "app/shell/app_update.h"
#include "app/shell/new_app_state.h"
#include "app/shell_test_support.h"
#include "i18n/i18n.h"
#include "session/laps/laps.h"
#include "session/laps/split_window_laps.h"
#include "session/shell/prefs_store.h"
#include "session/shell/shell_helpers.h"
#include "settings/prefs.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;

// Laps end to end between the given times.
std::vector<Lap> laps_between(std::initializer_list<double> bounds) {
  // Each bound after the first closes one lap and opens the next, so n bounds give n − 1 laps
  // numbered from 1: {0, 10, 14} gives lap 1 from 0 to 10 and lap 2 from 10 to 14. A single bound
  // gives none.
  std::vector<Lap> laps;
  const double* t = bounds.begin();
  for (std::size_t k = 1; k < bounds.size(); ++k) laps.push_back(Lap{k, t[k - 1], t[k]});
  return laps;
}

// The first and last laps are the partial ones out of and back in, so three laps are the fewest
// that can yield a fastest one. In the first case the durations are 10, 8, 8, 9 and 5 s: the 5 s
// lap is last and is passed over, and the first of the two 8 s laps wins.
TEST(SplitWindowLaps, FastestLapIsTheShortestCompleteOneAndTheEarlierOfEqualOnes) {
  const struct {
    const char* what;
    std::vector<Lap> laps;
    // A position in the vector counted from 0, not a lap number: in {0, 2, 12, 21, 22} the 9 s lap
    // has number 3 and position 2.
    std::optional<std::size_t> fastest;
  } cases[] = {
      {"equal shortest middle laps", laps_between({0, 10, 18, 26, 35, 40}), 1},
      {"first and last laps never count while a middle one does", laps_between({0, 2, 12, 21, 22}),
       2},
      {"a middle lap under the minimum lap time never counts",
       laps_between({0, 10, 19, 21, 29, 31}), 3},
      {"no complete lap: none", laps_between({0, 10, 14}), std::nullopt},
      {"one lap: none", laps_between({0, 10}), std::nullopt},
      {"no lap", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // 5.0 is the minimum lap time in seconds. It rules out the 2 s middle lap of {0, 10, 19, 21,
    // 29, 31}, which leaves the 8 s lap at position 3 ahead of the 9 s one.
    EXPECT_EQ(fastest_counting_lap(c.laps, c.laps.size(), 5.0), c.fastest);
  }
}

// The label comes from the lap's place as well as its number: the first lap reads OUT, the last
// reads IN, and those between read their number less one, so lap 2 of 5 shows 1. End times are
// padded to eight characters, and a longer one such as 12400.000 is printed whole.
TEST(SplitWindowLaps, RowTextAlignsTheTimesInTheLanguagesNotation) {
  const Lap second{2, 95.5, 187.25};
  Lap standing{1, 9.5, 101.0};
  // The flag turns the first lap's label from OUT into 0, the measured standing-start lap.
  standing.standing = true;
  const struct {
    Lang lang;
    Lap lap;
    std::size_t count;
    const char* text;
  } cases[] = {
      {Lang::En, second, 5, "1    95.500→ 187.250 (91.750s)"},
      {Lang::Fr, second, 5, "1    95,500→ 187,250 (91,750s)"},
      {Lang::En, standing, 5, "0     9.500→ 101.000 (91.500s)"},
      {Lang::En, Lap{5, 12345.678, 12400.0}, 5, "IN  12345.678→12400.000 (54.322s)"},
      {Lang::Fr, Lap{1, -1.5, 3.0}, 2, "OUT    −1,500→   3,000 (4,500s)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The language has to be in force before the text is built, because it decides the decimal
    // mark and, in the French negative case, the typographic minus sign.
    ScopedLang lang(c.lang);
    EXPECT_EQ(split_window_lap_text(c.lap, c.count), c.text);
  }
}

// The settings window over a session of 20 s ("time", "rpm") at 10 Hz.
class SplitWindow : public ::testing::Test {
 protected:
  // 200 samples at 10 Hz put the last one at 19.9 s, which is why the hand-made laps below often
  // end there. No laps are computed here: a test either sets them or lets a control compute them.
  SplitWindow() {
    s.loaded.session = testing::small_session(200, {"time", "rpm"});
    s.dialogs.laps_split_open = true;
  }
  // Draws this window alone, without the rest of the application, so changes meant for plots or
  // the map stay in the state where a test can read them. A true result asks the caller to store
  // the preferences; the tests on the saved file depend on that being passed on.
  std::function<void()> body() {
    return [this] {
      if (show_lap_split_window(s.dialogs.laps_split_open, s.loaded, s.compare, s.view,
                                s.analysis.lap_config, s.status)) {
        store_prefs(s);
      }
    };
  }
  void show() { ui.frames(2, body()); }
  // A click, then a frame that draws what it changed.
  void click(ImVec2 at) {
    ui.click(at, body());
    ui.frame(body());
  }
  bool drawn(std::string_view text) { return !testing::text_rects(ui, text).empty(); }
  // The file lies in the temporary home directory, so its presence or absence tells whether this
  // test's window saved anything.
  std::filesystem::path prefs_file() const { return home.path() / ".vexo3d_viewer_prefs.json"; }

  // Members are built in this order and destroyed in reverse: the language and the temporary home
  // are in place before the interface and the state exist, and outlive both.
  ScopedLang lang{Lang::Fr};
  testing::TempHome home;
  HeadlessUi ui;
  AppState s;
};

// Text after ### is what Dear ImGui uses as the window's identity, so the part before it can
// change with the language while the window stays the same.
TEST_F(SplitWindow, WithoutASessionOnlyTheHintAndTheCloseButtonClearsTheFlag) {
  s.loaded.session.reset();
  show();
  EXPECT_TRUE(drawn("Ouvrez d'abord un fichier."));
  EXPECT_FALSE(drawn("Coupes manuelles"));
  click(testing::close_button_centre(ui, "Laps (découpe)###vexo_laps_split"));
  EXPECT_FALSE(s.dialogs.laps_split_open);
}

// Manual cuts are stored as given, without removing duplicates. The second click at the same
// cursor time must therefore add a second 7.25.
TEST_F(SplitWindow, CutAtCursorTwiceStoresTheTimeTwice) {
  s.loaded.cursor_time = 7.25;
  show();
  EXPECT_TRUE(drawn("Couper au curseur (t = 7,250 s)"));
  click(testing::icon_centre(ui, "scissors"));
  click(testing::icon_centre(ui, "scissors"));
  EXPECT_EQ(s.analysis.lap_config.manual, (std::vector<double>{7.25, 7.25}));
  EXPECT_TRUE(drawn("7,25 s ×"));
  // The chip removes its cut, "Tout effacer" all of them.
  click(testing::text_centre(ui, "7,25 s ×"));
  // One of the two equal cuts must survive. Removing by value instead of by entry would empty the
  // list here.
  EXPECT_EQ(s.analysis.lap_config.manual, std::vector<double>{7.25});
  click(testing::text_centre(ui, "Tout effacer"));
  EXPECT_TRUE(s.analysis.lap_config.manual.empty());
}

// The settings keep both cuts, but the laps computed from them keep only the boundary at 7 s,
// giving 0 to 7 s and 7 s to the end. The status note is how the user learns that the older cut at
// 10 s no longer bounds a lap.
TEST_F(SplitWindow, CutAtCursorSaysTheBoundaryItDrops) {
  s.analysis.lap_config.manual = {10.0};
  s.loaded.cursor_time = 7.0;
  show();
  click(testing::icon_centre(ui, "scissors"));
  EXPECT_EQ(s.analysis.lap_config.manual, (std::vector<double>{7.0, 10.0}));
  // The laps were empty before the click, so two of them show that the window recomputed them
  // itself.
  ASSERT_EQ(s.loaded.session_laps.size(), 2u);
  EXPECT_EQ(s.loaded.session_laps[1].start, 7.0);
  ASSERT_TRUE(s.status.status_note);
  EXPECT_TRUE(s.status.status_note->text.starts_with("Limite de tour à 10,000 s retirée"))
      << s.status.status_note->text;
  EXPECT_TRUE(s.status.status_note->text.ends_with("laps OUT et IN fusionnés."));
}

TEST_F(SplitWindow, CutAtCursorStoresTheSessionTimeOfTheShownAxis) {
  const struct {
    const char* what;
    std::vector<JoinSegment> joined;
    bool compare;
    double cursor;
    // The session time expected in the settings. For the joined view it is the segment's session
    // start plus the distance into it, 120 + (15 − 10) = 125; for the comparison it is the lap's
    // start plus the cursor, 6 + 3 = 9.
    double stored;
  } cases[] = {
      {"the session", {}, false, 4.0, 4.0},
      // The second joined lap starts at joined 10 s and session 120 s.
      {"a joined view", {{100.0, 110.0, 0.0}, {120.0, 130.0, 10.0}}, false, 15.0, 125.0},
      // The comparison shows the session's lap from 6 s from 0.
      {"compare mode", {}, true, 3.0, 9.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new interface for each case keeps window and mouse state from carrying over. The
    // application state is shared by the cases, so the lines below reset each part that a case or
    // its click changes.
    HeadlessUi frame_ui;
    s.analysis.lap_config.manual.clear();
    // Must be set again for each case because the previous cut recomputed the laps. The comparison
    // case needs the lap at position 1 to start at 6 s.
    s.loaded.session_laps = laps_between({0, 6, 12});
    s.loaded.joined_segments = c.joined;
    s.compare.compare_mode = c.compare;
    s.compare.compared_entries.clear();
    if (c.compare) s.compare.compared_entries.push_back(ComparedEntry{CompareMain{}, 1, 0.0, {}});
    s.loaded.cursor_time = c.cursor;
    frame_ui.frames(2, body());
    frame_ui.click(testing::icon_centre(frame_ui, "scissors"), body());
    EXPECT_EQ(s.analysis.lap_config.manual, std::vector<double>{c.stored});
  }
}

TEST_F(SplitWindow, TriggerTakesTheFirstChannelAndItsMenuPicksAnother) {
  show();
  click(testing::text_centre(ui, "Trigger : couper au franchissement d'un seuil"));
  ASSERT_TRUE(s.analysis.lap_config.trigger);
  // Ticking the box creates a complete trigger: the session's first channel, a threshold of 1.0
  // and the rising edge.
  EXPECT_EQ(*s.analysis.lap_config.trigger, (TriggerConfig{"time", 1.0, TriggerEdge::Rising}));
  EXPECT_TRUE(drawn("canal : time"));

  click(testing::text_centre(ui, "Les deux"));
  EXPECT_EQ(s.analysis.lap_config.trigger->edge, TriggerEdge::Both);

  click(testing::text_centre(ui, "canal : time"));
  // The click opens the channel menu; this further frame lets its entries be drawn before one is
  // looked up by its text.
  ui.frame(body());
  click(testing::text_centre(ui, "rpm"));
  EXPECT_EQ(s.analysis.lap_config.trigger->channel, "rpm");
  // Picking another channel changes only the channel name and leaves the threshold as it was.
  EXPECT_EQ(s.analysis.lap_config.trigger->threshold, 1.0);

  click(testing::text_centre(ui, "Trigger : couper au franchissement d'un seuil"));
  EXPECT_FALSE(s.analysis.lap_config.trigger);
}

TEST_F(SplitWindow, StandingStartToggleResetsItsThresholdsAndSavesThePreferencesOnce) {
  // Values other than the defaults, so that 2 and 10 after switching off and on again prove a
  // reset and not a return of the old thresholds.
  s.analysis.lap_config.lap0 = Lap0Config{5.0, 30.0};
  show();
  ASSERT_FALSE(std::filesystem::exists(prefs_file()));  // drawing alone saves nothing
  const ImVec2 toggle = testing::text_centre(ui, "Mesurer le tour 0 (départ arrêté)");

  click(toggle);
  EXPECT_FALSE(s.analysis.lap_config.lap0);
  ASSERT_TRUE(std::filesystem::exists(prefs_file()));
  // Reads the file back: switching off is itself saved, as an absent standing-start setting.
  EXPECT_FALSE(load_prefs().lap0);
  // With the file gone, its reappearance would mean a new write, so the idle frames that follow
  // show that saving happens on a change and not on each frame.
  std::filesystem::remove(prefs_file());
  ui.frames(3, body());
  EXPECT_FALSE(std::filesystem::exists(prefs_file()));

  click(toggle);
  ASSERT_TRUE(s.analysis.lap_config.lap0);
  EXPECT_EQ(*s.analysis.lap_config.lap0, (Lap0Config{2.0, 10.0}));
  ASSERT_TRUE(std::filesystem::exists(prefs_file()));
  EXPECT_EQ(load_prefs().lap0, (Lap0Config{2.0, 10.0}));

  // Dragging a threshold saves it in the frame it changes, and only then.
  std::filesystem::remove(prefs_file());
  const ImVec2 field = testing::text_centre(ui, "2,000 km/h");
  // The drag is spread over frames: hover, press, move, release. The field has to see the button
  // go down before the pointer moves, or there is no movement to turn into a value.
  ui.mouse_move(field);
  ui.frame(body());
  ui.mouse_down(0);
  ui.frame(body());
  ui.mouse_move({field.x + 20, field.y});
  ui.frame(body());
  ui.mouse_up(0);
  ui.frame(body());
  // Only the direction is checked, since the amount depends on the field's drag speed. The saved
  // copy must then equal whatever value resulted.
  ASSERT_GT(s.analysis.lap_config.lap0->stop_kmh, 2.0);
  EXPECT_EQ(load_prefs().lap0, s.analysis.lap_config.lap0);
  std::filesystem::remove(prefs_file());
  ui.frames(2, body());
  EXPECT_FALSE(std::filesystem::exists(prefs_file()));
}

TEST_F(SplitWindow, StandingStartResultLine) {
  const fw::Palette& p = fw::current_palette();
  const struct {
    const char* what;
    bool standing;
    const char* text;
    fw::Color colour;
  } cases[] = {
      {"measured", true, "Tour 0 mesuré : 3,500 s, départ à 2,500 s.", p.cursor},
      {"none found", false, "Aucun départ arrêté trouvé", p.plot_text},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessUi frame_ui;
    s.analysis.lap_config.lap0 = Lap0Config{2.0, 10.0};
    // The first lap runs from 2.5 to 6.0 s, which gives the start of 2,500 s and the duration of
    // 3,500 s in the expected line.
    s.loaded.session_laps = laps_between({2.5, 6.0, 19.9});
    // The laps are the same in both cases. This flag alone decides between the measured result and
    // the message that no start was found.
    s.loaded.session_laps[0].standing = c.standing;
    frame_ui.frames(2, body());
    const std::vector<ImRect> at = testing::text_rects(frame_ui, c.text);
    ASSERT_EQ(at.size(), 1u);
    // A list of one colour requires all the glyphs of the line to share it.
    EXPECT_EQ(fw::testing::glyph_colors(frame_ui, at[0]),
              std::vector<ImU32>{fw::to_im_u32(c.colour)});
  }
}

TEST_F(SplitWindow, LapRowClickZoomsEveryTimeWindowAndMovesTheCursor) {
  s.loaded.session_laps = laps_between({0, 6, 12, 19.9});
  for (std::uint64_t id = 1; id <= 3; ++id) {
    PlotWindow w = new_plot_window(id, "w", {}, YLayoutSharedAuto{});
    // Window 2 is an XY plot, whose axis is not time, so the click must leave its range and zoom
    // history alone.
    w.kind = id == 2 ? PlotKind::Xy : PlotKind::Time;
    w.view_start = 1.0;
    w.view_end = 2.0;
    // A redo entry is planted so that the empty list checked later proves that a new zoom discards
    // it.
    w.zoom_redo = {XRange{3.0, 4.0}};
    s.view.windows.push_back(std::move(w));
  }
  show();
  click(testing::text_centre(ui, split_window_lap_text(s.loaded.session_laps[1], 3)));
  EXPECT_EQ(s.loaded.cursor_time, 6.0);
  for (const PlotWindow& w : s.view.windows) {
    SCOPED_TRACE(w.id);
    if (w.kind != PlotKind::Time) {
      EXPECT_FALSE(w.pending_x_range);
      EXPECT_TRUE(w.zoom_undo.empty());
      continue;
    }
    // The new range is still pending because no plot is drawn here to take it up. The view from
    // before the click, 1 to 2 s, has already gone to the undo list.
    EXPECT_EQ(w.pending_x_range, (XRange{6.0, 12.0}));
    EXPECT_EQ(w.zoom_undo, std::vector<XRange>{(XRange{1.0, 2.0})});
    EXPECT_TRUE(w.zoom_redo.empty());
  }
}

// The durations are 10, 8, 8 and 1 s: the 1 s lap is last and does not count, and of the equal
// laps only the earlier is highlighted. A single lap has nothing to be compared with and stays
// plain.
TEST_F(SplitWindow, FastestLapRowIsHighlightedWhenThereAreTwoLapsOrMore) {
  const fw::Palette& p = fw::current_palette();
  const ImU32 plain = fw::to_im_u32(p.plot_text), highlight = fw::to_im_u32(p.cursor);
  const struct {
    const char* what;
    std::vector<Lap> laps;
    std::vector<ImU32> colours;
  } cases[] = {
      {"equal shortest middle laps",
       laps_between({0, 10, 18, 26, 27}),
       {plain, highlight, plain, plain}},
      {"a single lap", laps_between({0, 19.9}), {plain}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessUi frame_ui;
    s.loaded.session_laps = c.laps;
    frame_ui.frames(2, body());
    for (std::size_t i = 0; i < c.laps.size(); ++i) {
      const std::vector<ImRect> row =
          testing::text_rects(frame_ui, split_window_lap_text(c.laps[i], c.laps.size()));
      ASSERT_EQ(row.size(), 1u) << i;
      EXPECT_EQ(fw::testing::glyph_colors(frame_ui, row[0]), std::vector<ImU32>{c.colours[i]}) << i;
    }
  }
}

TEST_F(SplitWindow, RowButtonsAndRowMenuEraseAndMerge) {
  // The cuts match the laps set by hand below, so that the final reset has the same three laps to
  // come back to.
  s.analysis.lap_config.manual = {6.0, 12.0};
  s.loaded.session_laps = laps_between({0, 6, 12, 19.9});
  s.loaded.lap_marks = {255, 255, 255};
  show();
  // Every row erases; all but the last merge.
  EXPECT_EQ(testing::icon_rects(ui, "trash-2").size(), 3u);
  EXPECT_EQ(testing::icon_rects(ui, "merge").size(), 2u);

  // The middle row's menu merges it with the last lap.
  const ImVec2 middle =
      testing::text_centre(ui, split_window_lap_text(s.loaded.session_laps[1], 3));
  // A right click done by hand, one step per frame. The two frames after the release let the row's
  // menu open and be drawn before its entry is looked up.
  ui.mouse_move(middle);
  ui.frame(body());
  ui.mouse_down(1);
  ui.frame(body());
  ui.mouse_up(1);
  ui.frames(2, body());
  click(testing::text_centre(ui, "Fusionner avec le suivant"));
  ASSERT_EQ(s.loaded.session_laps.size(), 2u);
  EXPECT_EQ(s.loaded.session_laps[1].start, 6.0);
  EXPECT_EQ(s.loaded.session_laps[1].end, 19.9);
  // Marks are held one per lap, so a merge has to shorten both lists together.
  EXPECT_EQ(s.loaded.lap_marks.size(), 2u);
  EXPECT_TRUE(s.loaded.laps_edited);
  EXPECT_TRUE(drawn("(édité)"));

  // The first row's erase button.
  click(testing::icon_rects(ui, "trash-2").at(0).GetCenter());
  // The merge left 0 to 6 s and 6 to 19.9 s. Erasing the first keeps the other's times, without
  // stretching it back to 0, and renumbers it from 1.
  ASSERT_EQ(s.loaded.session_laps.size(), 1u);
  EXPECT_EQ(s.loaded.session_laps[0].number, 1u);
  EXPECT_EQ(s.loaded.session_laps[0].start, 6.0);

  // The reset recomputes the laps from the settings, which were never changed.
  click(testing::text_centre(ui, "Réinitialiser"));
  // Merging and erasing edit only the computed laps. The cuts at 6 and 12 s are still in the
  // settings and split the session into three again.
  EXPECT_EQ(s.loaded.session_laps.size(), 3u);
  EXPECT_EQ(s.analysis.lap_config.manual, (std::vector<double>{6.0, 12.0}));
}

// Erasing the last remaining lap must leave an empty list. It does not bring back a lap over the
// whole session, as a recomputation might.
TEST_F(SplitWindow, ErasingTheOnlyLapShowsTheNoCutHint) {
  s.loaded.session_laps = laps_between({0, 19.9});
  show();
  EXPECT_FALSE(drawn("Aucune coupe : ajoutez une coupe manuelle"));
  click(testing::icon_centre(ui, "trash-2"));
  EXPECT_TRUE(s.loaded.session_laps.empty());
  EXPECT_TRUE(drawn("Aucune coupe : ajoutez une coupe manuelle"));
  EXPECT_TRUE(drawn("Laps : 0"));
}

TEST_F(SplitWindow, GateButtonPutsTheMapIntoGateDrawing) {
  for (const bool live_map : {false, true}) {
    SCOPED_TRACE(live_map);
    HeadlessUi frame_ui;
    // A newly opened map takes the counter as its identifier and advances it, here 4 and then 5. A
    // map already open keeps its own identifier, 1, and the counter stays at 4.
    s.view.map_counter = 4;
    s.view.map_state.reset();
    if (live_map) s.view.map_state = GpsMapState{.id_salt = 1};
    frame_ui.frames(2, body());
    frame_ui.click(testing::icon_centre(frame_ui, "pencil-ruler"), body());
    frame_ui.frame(body());
    ASSERT_TRUE(s.view.map_state);
    EXPECT_TRUE(s.view.map_state->placing_gate);
    EXPECT_EQ(s.view.map_state->id_salt, live_map ? 1u : 4u);
    EXPECT_EQ(s.view.map_counter, live_map ? 4u : 5u);
    if (!live_map) {
      // No position pair in the session: the map opens on the usual names.
      EXPECT_EQ(s.view.map_state->settings.map_lat, "gps_lat");
      EXPECT_EQ(s.view.map_state->settings.map_lng, "gps_lng");
    }
    EXPECT_TRUE(!testing::text_rects(frame_ui, "Tracé en cours… (2 clics sur la carte)").empty());
    // While drawing the button does nothing.
    s.view.map_state->pending_gate_point = std::array<double, 2>{45.0, 6.0};
    frame_ui.click(testing::icon_centre(frame_ui, "pencil-ruler"), body());
    // Starting the placement again would drop the first point already clicked, so its survival
    // shows that the second press was ignored.
    EXPECT_TRUE(s.view.map_state->pending_gate_point);
  }
}

// In English at the program's default size the window shows the whole lap list when it
// opens and after a control adds rows above it (the window then grows with them).
TEST_F(SplitWindow, EnglishWindowShowsItsWholeLapList) {
  const struct {
    const char* what;
    bool lap0_on_open;
    const char* tick;  // a box ticked once the window is shown, if any
  } cases[] = {
      {"opened with every row", true, nullptr},
      {"standing start ticked", false, "Measure lap 0 (standing start)"},
      {"trigger ticked", false, "Trigger: cut when a channel crosses a threshold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedLang english(Lang::En);
    HeadlessUi frame_ui(fw::Settings{}, {1200.0f, 800.0f});
    // Replacing the whole configuration clears what the previous case ticked. The five cuts make
    // six laps of about 3 s, which the 1 s minimum lets through.
    s.analysis.lap_config = LapConfig{.manual = {3.0, 6.0, 9.0, 12.0, 15.0}, .min_lap_s = 1.0};
    s.analysis.lap_config.gate = GateConfig{{45.123456, 6.5}, {45.2, -0.25}};
    if (c.lap0_on_open) s.analysis.lap_config.lap0 = Lap0Config{2.0, 10.0};
    recompute_laps(s.loaded, s.compare, s.view, s.analysis.lap_config);
    ASSERT_EQ(s.loaded.session_laps.size(), 6u);
    frame_ui.frames(2, body());
    if (c.tick) {
      // The copy guards the click: if it missed the box, the settings would be unchanged and the
      // size checks would pass without testing any growth.
      const LapConfig before = s.analysis.lap_config;
      frame_ui.click(testing::text_centre(frame_ui, c.tick), body());
      frame_ui.frames(2, body());
      ASSERT_NE(s.analysis.lap_config, before);
    }
    const ImRect window = frame_ui.window_rect("Laps (split)###vexo_laps_split");
    const ImRect list = frame_ui.child_rect("laps_list");
    ASSERT_GT(list.GetHeight(), 0.0f);
    // The list has to end above the window's bottom padding, with half a pixel allowed for
    // rounding.
    EXPECT_LE(list.Max.y, window.Max.y - ImGui::GetStyle().WindowPadding.y + 0.5f);
    // Every row is drawn whole inside the list, the last one included.
    const std::vector<ImRect> last = testing::text_rects(frame_ui, "IN ");
    // Only the last lap's row is labelled IN, so a single match identifies the bottom row.
    ASSERT_EQ(last.size(), 1u);
    EXPECT_LE(last[0].Max.y, list.Max.y);
  }
}

// The map the gate button opens fills the central area, its hint row right under the laps
// window's place: the window moves aside, so the hint that says which point to click and
// how to cancel stays in sight while the map takes the two clicks.
TEST(SplitWindowGate, TheMapsPlacementHintStaysInSight) {
  // This test runs whole application frames, because the hint belongs to the map and its position
  // relative to the laps window is what matters.
  testing::TempHome home;
  ScopedLang lang(Lang::Fr);
  HeadlessUi ui(fw::Settings{}, {1200.0f, 800.0f});
  AppState s = new_app_state(std::nullopt, std::make_unique<fw::testing::ScriptedFileDialogs>());
  s.dialogs.about.open = false;
  s.loaded.session = testing::small_session(200, {"gps_lat", "gps_lng"});
  s.dialogs.laps_split_open = true;
  const auto frame = [&] { app_update(s); };
  ui.frames(3, frame);
  ui.click(testing::icon_centre(ui, "pencil-ruler"), frame);
  ASSERT_TRUE(s.view.map_state && s.view.map_state->placing_gate);
  ui.frames(3, frame);
  const std::vector<ImRect> hint = testing::text_rects(ui, "Porte : cliquez le PREMIER point");
  ASSERT_EQ(hint.size(), 1u);
  const ImRect laps = ui.window_rect("Laps (découpe)###vexo_laps_split");
  // A window that was not drawn would have an empty rectangle, and the overlap check below would
  // then pass for nothing.
  ASSERT_GT(laps.GetWidth(), 0.0f);
  EXPECT_FALSE(laps.Overlaps(hint[0]));
  // Once moved it stays: the hint is out of its way.
  ui.frames(2, frame);
  const ImRect later = ui.window_rect("Laps (découpe)###vexo_laps_split");
  EXPECT_EQ(later.Min.x, laps.Min.x);
  EXPECT_EQ(later.Min.y, laps.Min.y);
}

TEST_F(SplitWindow, GateCoordinatesAndItsRemoval) {
  s.analysis.lap_config.gate = GateConfig{{45.123456, 6.5}, {45.2, -0.25}};
  show();
  // Coordinates show six decimals. With a comma as the decimal mark, the two numbers of a point
  // are separated by a semicolon.
  EXPECT_TRUE(drawn("(45,123456 ; 6,500000) — (45,200000 ; −0,250000)"));
  click(testing::text_centre(ui, "×  Supprimer la porte"));
  EXPECT_FALSE(s.analysis.lap_config.gate);
  EXPECT_FALSE(drawn("45,123456"));
}

}  // namespace
}  // namespace vexo
