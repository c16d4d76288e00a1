// Split mode: L marks cuts at the cursor, Enter asks for the confirmation, whose Apply turns
// the marked cuts into manual lap cuts (through the joined-laps or comparison axis, without
// near-duplicates) and ends the mode; Cancel and the close button go back to marking, and
// Escape leaves the mode with its cuts at any time.
#include "session/laps/split_cuts.h"

#include <gtest/gtest.h>

#include "VexoFramework/testing/headless.h"
#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "app/frame_lookup_support.h"
#include "app/menus_test_support.h"
#include "app/shell/app_update.h"
#include "app/shell/new_app_state.h"
#include "app/shell_test_support.h"
#include "data/v3d_writer.h"
#include "i18n/i18n.h"
#include "session/laps/laps.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::Key;
using fw::testing::HeadlessUi;

// The fixture runs in French, so the title is the French one. Dear ImGui derives a window's
// identity from the part starting at ###, which is the same whatever title stands before it.
constexpr const char* kConfirmWindow = "Valider la découpe###vexo_split_confirm";

// Neither input needs to be sorted, the result is ascending. 12.0000004 and 12.0000008 lie 0.4 and
// 0.8 µs from the kept 12.0, under the 1e-6 s limit, and go; 12.000002 lies 2 µs away and stays.
TEST(SplitCuts, MergeSortsAndDropsNearDuplicates) {
  const struct {
    const char* what;
    std::vector<double> manual;
    std::vector<double> added;
    std::vector<double> expected;
  } cases[] = {
      {"sorted in", {3.0}, {5.0, 1.0}, {1.0, 3.0, 5.0}},
      {"within 1e-6 s of a kept cut", {12.0}, {12.0000004, 12.0000008}, {12.0}},
      {"a microsecond apart stays", {12.0}, {12.000002}, {12.0, 12.000002}},
      {"nothing added", {2.0, 1.0}, {}, {1.0, 2.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Exact comparison works because cuts are copied through, not computed.
    EXPECT_EQ(merge_manual_cuts(c.manual, c.added), c.expected);
  }
}

// Calls apply_pending_cuts directly, without frames. A pending time is on the axis shown, so the
// segment it falls in gives the session time: 25 on the joined axis is 5 s into the segment
// starting at 20, hence 300 + 5 = 305. Times outside all the segments are held to the nearest end:
// -1 gives 10 and 25 gives 40.
TEST(SplitCuts, ApplyStoresSessionTimesAndEndsTheMode) {
  const struct {
    const char* what;
    // Each row gives the segment's start and end in session time, then its start on the joined
    // axis.
    std::vector<JoinSegment> joined;
    bool compare;
    std::vector<double> manual;
    std::vector<double> pending;
    std::vector<double> expected;
  } cases[] = {
      {"no joined view", {}, false, {12.0}, {12.0000004, 12.0000008}, {12.0}},
      // Laps 3 and 5 joined: lap 5 starts at joined 20 s and session 300 s.
      {"laps 3 and 5 joined",
       {{200.0, 220.0, 0.0}, {300.0, 320.0, 20.0}},
       false,
       {},
       {25.0},
       {305.0}},
      // 5 and 15 lie in the two segments; 25 is past the last, -1 before the first.
      {"outside the joined laps",
       {{10.0, 20.0, 0.0}, {30.0, 40.0, 10.0}},
       false,
       {},
       {-1.0, 5.0, 15.0, 25.0},
       {10.0, 15.0, 35.0, 40.0}},
      // The comparison shows the session's lap 2 (from 50 s) from 0.
      {"compare mode", {}, true, {}, {3.0}, {53.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AppState s;
    s.loaded.session_laps = {Lap{1, 0.0, 50.0}, Lap{2, 50.0, 100.0}};
    s.loaded.joined_segments = c.joined;
    s.compare.compare_mode = c.compare;
    // The 1 counts laps from 0, so it picks Lap{2, 50.0, 100.0}; 3 s on the comparison axis is
    // then 50 + 3 = 53 s.
    if (c.compare) s.compare.compared_entries.push_back(ComparedEntry{CompareMain{}, 1, 0.0, {}});
    s.analysis.lap_config.manual = c.manual;
    // The state Enter leaves behind: mode active, confirmation asked, cuts still pending.
    s.loaded.split_mode = SplitMode{true, true, c.pending};
    // Only laps are filled in, no dataset is loaded, so the conversion has to work from laps and
    // segments alone.
    apply_pending_cuts(s.loaded, s.compare, s.view, s.analysis.lap_config, s.status);
    EXPECT_EQ(s.analysis.lap_config.manual, c.expected);
    EXPECT_FALSE(s.loaded.split_mode.active);
    EXPECT_FALSE(s.loaded.split_mode.confirm_requested);
    EXPECT_TRUE(s.loaded.split_mode.pending_cuts.empty());
  }
}

// A new cut less than the minimum lap time before a lap boundary makes the minimum gap drop
// that boundary: the status line says which one went and which laps it separated.
TEST(SplitCuts, ABoundaryTheMinimumLapTimeDropsIsSaid) {
  const char* merged_en =
      "Lap boundary at 30.000 s dropped, closer than the minimum lap time (5 s) to the cut at "
      "27.000 s: laps 2 and IN merged.";
  const struct {
    const char* what;
    Lang lang;
    std::vector<double> pending;
    bool laps_given;
    // Starts of all the laps but the first, after the cuts are applied.
    std::vector<double> bounds;
    std::optional<std::string> note;
  } cases[] = {
      {"clear of every boundary", Lang::En, {15}, false, {10, 15, 20, 30}, std::nullopt},
      {"3 s before the in lap", Lang::En, {27}, false, {10, 20, 27}, merged_en},
      {"in French",
       Lang::Fr,
       {27},
       false,
       {10, 20, 27},
       "Limite de tour à 30,000 s retirée, à moins de la durée minimale d'un lap (5 s) de la coupe "
       "à 27,000 s : laps 2 et IN fusionnés."},
      {"two at once",
       Lang::En,
       {8, 27},
       false,
       {8, 20, 27},
       "Lap boundary at 10.000 s dropped, closer than the minimum lap time (5 s) to the cut at "
       "8.000 s: laps OUT and 1 merged. · " +
           std::string(merged_en)},
      // Laps the source gave do not follow the cuts, so no boundary goes.
      {"laps given by the source", Lang::En, {27}, true, {10, 20, 30}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedLang lang(c.lang);
    AppState s;
    s.loaded.session = testing::small_session(400, {"v"});  // 0 to 39.9 s
    // These cuts make four laps, OUT, 1, 2 and IN, which are the names the notes use.
    s.analysis.lap_config.manual = {10, 20, 30};
    // A gap equal to the minimum is enough: 15 is exactly 5 s from both 10 and 20 and removes
    // neither. 27 is only 3 s from 30, and 8 only 2 s from 10, so those boundaries go.
    s.analysis.lap_config.min_lap_s = 5;
    // The note names laps as they were before the new cut, so they have to be computed from the
    // old cuts first.
    recompute_laps(s.loaded, s.compare, s.view, s.analysis.lap_config);
    // Set only after the recompute, so that this case too starts from laps made by the cuts at 10,
    // 20 and 30.
    s.loaded.session_laps_given = c.laps_given;
    s.loaded.split_mode = SplitMode{true, true, c.pending};
    apply_pending_cuts(s.loaded, s.compare, s.view, s.analysis.lap_config, s.status);
    std::vector<double> bounds;
    // Starts at 1 because the first lap's start separates no two laps.
    for (std::size_t i = 1; i < s.loaded.session_laps.size(); ++i)
      bounds.push_back(s.loaded.session_laps[i].start);
    EXPECT_EQ(bounds, c.bounds);
    // Stops the test before the optional below is read while empty.
    ASSERT_EQ(s.status.status_note.has_value(), c.note.has_value());
    if (c.note) {
      EXPECT_EQ(s.status.status_note->text, *c.note);
      EXPECT_TRUE(s.status.status_note->warning);
    }
  }
}

// Runs the real app_update in headless frames on a file written to a temporary home. Each test
// starts with split mode on, no cut marked and a 200-sample session, 0 to 19.9 s at 10 samples a
// second.
class SplitModeFrames : public ::testing::Test {
 protected:
  // Declared first, so French is set before the app state is made and lasts until after it is
  // destroyed; the tests look texts up in French.
  ScopedLang lang{Lang::Fr};
  void SetUp() override {
    const auto path = home.path() / "sample.v3d";
    ASSERT_TRUE(write_v3d_file(path, testing::small_session(200, {"rpm"}), LapConfig{}, {}));
    s = new_app_state(path.string(), std::make_unique<fw::testing::ScriptedFileDialogs>());
    testing::finish_opening(s);
    s.dialogs.about.open = false;
    ASSERT_TRUE(s.loaded.session);
    run();
    // Switched on directly, after a first frame has drawn the opened session.
    s.loaded.split_mode.active = true;
  }
  void run(int frames = 1) {
    ui.frames(frames, [&] { app_update(s); });
  }
  // ui.press only queues the key; the frame run after it lets app_update see it. Two ui.press
  // calls before one run therefore land in the same frame.
  void press(Key key) {
    ui.press(key);
    run();
  }
  // L at each time, then Enter; two more frames let the new window be measured and shown.
  void mark_and_confirm(std::initializer_list<double> times) {
    for (const double t : times) {
      s.loaded.cursor_time = t;
      press(Key::L);
    }
    press(Key::Enter);
    run(2);
  }
  void click(ImVec2 at) {
    ui.click(at, [&] { app_update(s); });
  }
  // A window that is not on screen has a rectangle without width.
  bool confirm_shown() const { return ui.window_rect(kConfirmWindow).GetWidth() > 0; }
  const SplitMode& mode() const { return s.loaded.split_mode; }

  // Declared before the app state, so the folder outlives it.
  testing::TempHome home;
  HeadlessUi ui;
  AppState s;
};

// The second time is 1e-10 s later, which counts as the same place; the first value is the one
// kept.
TEST_F(SplitModeFrames, LTwiceAtOnePlaceMarksOneCut) {
  s.loaded.cursor_time = 12.0;
  press(Key::L);
  s.loaded.cursor_time = 12.0000000001;
  press(Key::L);
  EXPECT_EQ(mode().pending_cuts, std::vector<double>{12.0});
}

// L has to be handled before Enter within a frame: the other way round, Enter would find no cut
// and open nothing. The three frames are one for the keys and two for the window to appear.
TEST_F(SplitModeFrames, LAndEnterInOneFrameMarkTheCutThenAsk) {
  s.loaded.cursor_time = 4.0;
  ui.press(Key::L);
  ui.press(Key::Enter);
  run(3);
  EXPECT_EQ(mode().pending_cuts, std::vector<double>{4.0});
  EXPECT_TRUE(mode().confirm_requested);
  EXPECT_TRUE(confirm_shown());
  EXPECT_FALSE(testing::text_rects(ui, "Appliquer 1 coupe(s) au fichier ?").empty());
  EXPECT_FALSE(testing::text_rects(ui, "• 4,000 s").empty());
  // Asking stores nothing yet; only Apply writes the manual cuts.
  EXPECT_TRUE(s.analysis.lap_config.manual.empty());
}

// Enter needs at least one pending cut. Without one the mode stays as it was, so the L that
// follows still marks.
TEST_F(SplitModeFrames, EnterWithoutACutOpensNothing) {
  press(Key::Enter);
  run(2);
  EXPECT_TRUE(mode().active);
  EXPECT_FALSE(mode().confirm_requested);
  EXPECT_FALSE(confirm_shown());
  s.loaded.cursor_time = 3.0;
  press(Key::L);
  EXPECT_EQ(mode().pending_cuts, std::vector<double>{3.0});
}

// The open confirmation freezes the list: 6.0 is not added, and Enter does not stand for Apply
// either.
TEST_F(SplitModeFrames, WhileAskingLAndEnterDoNothing) {
  mark_and_confirm({2.0});
  s.loaded.cursor_time = 6.0;
  press(Key::L);
  press(Key::Enter);
  run(2);
  EXPECT_EQ(mode().pending_cuts, std::vector<double>{2.0});
  EXPECT_TRUE(mode().confirm_requested);
  EXPECT_TRUE(s.analysis.lap_config.manual.empty());
}

TEST_F(SplitModeFrames, ApplyStoresTheCutsAndEndsTheMode) {
  mark_and_confirm({12.0, 6.0});
  // The check icon belongs to the Apply button.
  click(testing::icon_centre(ui, "check"));
  run();
  // Marked as 12 then 6, stored in ascending order.
  EXPECT_EQ(s.analysis.lap_config.manual, (std::vector<double>{6.0, 12.0}));
  EXPECT_FALSE(mode().active);
  EXPECT_FALSE(mode().confirm_requested);
  EXPECT_TRUE(mode().pending_cuts.empty());
  // Cuts at 6 and 12 s divide the session into 0 to 6, 6 to 12 and 12 to the end.
  EXPECT_EQ(s.loaded.session_laps.size(), 3u);
  EXPECT_FALSE(confirm_shown());
  // The mode is over: L marks nothing more.
  s.loaded.cursor_time = 6.0;
  press(Key::L);
  EXPECT_TRUE(mode().pending_cuts.empty());
}

TEST_F(SplitModeFrames, CancelAndCloseGoBackToMarkingWithTheCuts) {
  const struct {
    const char* what;
    bool close_button;
  } cases[] = {{"Cancel", false}, {"close button", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case ends with its confirmation open and two cuts pending, so each case starts
    // over from an empty active mode.
    s.loaded.split_mode = SplitMode{true, false, {}};
    mark_and_confirm({2.0, 5.0});
    ASSERT_TRUE(confirm_shown());
    click(c.close_button ? testing::close_button_centre(ui, kConfirmWindow)
                         : testing::text_centre(ui, "Annuler"));
    // One more frame, so that the window is measured after its closing.
    run();
    EXPECT_TRUE(mode().active);
    EXPECT_FALSE(mode().confirm_requested);
    EXPECT_FALSE(confirm_shown());
    EXPECT_EQ(mode().pending_cuts, (std::vector<double>{2.0, 5.0}));
    EXPECT_TRUE(s.analysis.lap_config.manual.empty());
    // Enter asks again about the same cuts.
    press(Key::Enter);
    run(2);
    EXPECT_TRUE(mode().confirm_requested);
    EXPECT_FALSE(testing::text_rects(ui, "Appliquer 2 coupe(s) au fichier ?").empty());
  }
}

// A single Escape ends the whole mode; it does not merely close the confirmation and return to
// marking as Cancel does.
TEST_F(SplitModeFrames, EscapeDiscardsTheCutsEvenWhileAsking) {
  mark_and_confirm({2.0});
  press(Key::Escape);
  run();
  EXPECT_FALSE(mode().active);
  EXPECT_FALSE(mode().confirm_requested);
  EXPECT_TRUE(mode().pending_cuts.empty());
  EXPECT_FALSE(confirm_shown());
  EXPECT_TRUE(s.analysis.lap_config.manual.empty());
}

}  // namespace
}  // namespace vexo
