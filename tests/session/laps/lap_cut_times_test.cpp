// Cuts asked for by the windows are times of the shown axis: the joined laps' or, while
// comparing, the compared lap's. They must land at the session time they point at.
#include <gtest/gtest.h>

#include "app/shell_test_support.h"
#include "session/laps/laps.h"
#include "session/layout/central_panes.h"
#include "session/layout/window_requests.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

// 10 Hz from 0 to 40 s (whole seconds exact), cut into 0–10, 10–20, 20–30 and 30–40 s.
AppState four_laps_state() {
  AppState s;
  s.loaded.session = testing::small_session(401, {"v"});
  // Dividing the index by 10 makes sample 400 land on exactly 40.0 s, so the 401 samples close the
  // fourth lap.
  for (std::size_t i = 0; i < 401; ++i) s.loaded.session->time[i] = static_cast<double>(i) / 10;
  s.analysis.lap_config.manual = {10.0, 20.0, 30.0};
  // Low enough that the 2.5 s and 5 s pieces left by the cuts below survive as laps; the test of a
  // dropped boundary raises it.
  s.analysis.lap_config.min_lap_s = 1.0;
  return s;
}

// An empty file stands for the session itself and an empty lap for the whole session. Lap is a
// zero-based index, so 1 is the lap numbered 2.
ComparedEntry entry(std::optional<std::size_t> file, std::optional<std::size_t> lap,
                    double offset) {
  return ComparedEntry{compare_source_of(file), lap, offset, {}};
}

TEST(LapCutTimes, ShownAxisToSessionTime) {
  // Session 20–30 s is shown at 10–20 s of the joined axis, so a shown 15 is 5 s into the second
  // segment: session 25.
  const std::vector<JoinSegment> joined{{0, 10, 0}, {20, 30, 10}};
  struct Case {
    const char* name;
    std::vector<JoinSegment> segments;
    bool compare;
    std::vector<ComparedEntry> entries;
    double t;
    double session;
  };
  // Shown 10 ends the first segment and starts the second, so it could mean session 10 or 20; the
  // first wins. In the comparing case the entry of file 0 is passed over and lap index 1 converts:
  // 10 + 3 - 0.5 = 12.5.
  const Case cases[] = {
      {"inside the second joined lap", joined, false, {}, 15, 25},
      {"on a junction: the first lap holding it", joined, false, {}, 10, 10},
      {"before the joined axis", joined, false, {}, -1, 0},
      {"past the joined axis: the last lap's end", joined, false, {}, 40, 30},
      {"comparing: the first entry of the session converts it",
       {},
       true,
       {entry(0, 2, 7.0), entry({}, 1, 0.5), entry({}, 3, 0.0)},
       3,
       12.5},
      {"comparing a whole session: unchanged", {}, true, {entry({}, {}, 2.0)}, 3, 3},
      {"comparing a lap that is gone: unchanged", {}, true, {entry({}, 9, 2.0)}, 3, 3},
      {"not comparing: unchanged", {}, false, {entry({}, 1, 0.5)}, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState s = four_laps_state();
    // Set by hand without recomputing, so index 1 is the 10–20 s lap and index 9 points at
    // nothing.
    s.loaded.session_laps = {Lap{1, 0, 10, false}, Lap{2, 10, 20, false}};
    s.loaded.joined_segments = c.segments;
    s.compare.compare_mode = c.compare;
    s.compare.compared_entries = c.entries;
    EXPECT_DOUBLE_EQ(shown_to_session_time(s.loaded, s.compare, c.t), c.session);
  }
}

TEST(LapCutTimes, ACutInTheJoinedViewSplitsTheSessionLapItPointsAt) {
  AppState s = four_laps_state();
  // Picked out of order on purpose: the joined segments below still come in session order.
  s.loaded.selected_laps = {2, 0};
  recompute_laps(s.loaded, s.compare, s.view, s.analysis.lap_config);
  testing::apply_channel_step(s);
  ASSERT_EQ(s.loaded.joined_segments, (std::vector<JoinSegment>{{0, 10, 0}, {20, 30, 10}}));
  PlotWindow w;
  w.pending_lap_cut = 15.0;  // halfway through the session's third lap
  s.view.windows.push_back(w);
  apply_window_requests(s.loaded, s.compare, s.view, s.analysis.lap_config, s.status);
  testing::apply_channel_step(s);
  // The new cut is placed in ascending order among the old ones, not appended.
  EXPECT_EQ(s.analysis.lap_config.manual, (std::vector<double>{10, 20, 25, 30}));
  ASSERT_EQ(s.loaded.session_laps.size(), 5u);
  EXPECT_EQ(s.loaded.session_laps[2], (Lap{3, 20, 25, false}));
  // The choice of laps 3 and 1 now names the first half of the old third lap.
  EXPECT_EQ(s.loaded.joined_segments, (std::vector<JoinSegment>{{0, 10, 0}, {20, 25, 10}}));
}

TEST(LapCutTimes, ACutAtTheCursorWhileComparingSplitsTheComparedLap) {
  AppState s = four_laps_state();
  recompute_laps(s.loaded, s.compare, s.view, s.analysis.lap_config);
  s.compare.compare_mode = true;
  s.compare.compared_entries = {entry({}, 1, 0.5)};  // lap 2, 10–20 s, shifted by 0.5 s
  // The compared lap starts at 10 s and is shown 0.5 s late, so cursor 3.0 means session 10 + 3.0
  // - 0.5 = 12.5.
  s.loaded.cursor_time = 3.0;
  PlotWindow w;
  w.pending_lap_cut = s.loaded.cursor_time;
  s.view.windows.push_back(w);
  apply_window_requests(s.loaded, s.compare, s.view, s.analysis.lap_config, s.status);
  EXPECT_EQ(s.analysis.lap_config.manual, (std::vector<double>{10, 12.5, 20, 30}));
  ASSERT_EQ(s.loaded.session_laps.size(), 5u);
  EXPECT_EQ(s.loaded.session_laps[1], (Lap{2, 10, 12.5, false}));
  EXPECT_FALSE(s.loaded.lap_view);
}

TEST(LapCutTimes, ACutAPlotWindowAsksForSaysTheBoundaryItDrops) {
  // The note is compared with English text, so the language is pinned for this test.
  ScopedLang lang(Lang::En);
  AppState s = four_laps_state();
  s.analysis.lap_config.min_lap_s = 5.0;
  recompute_laps(s.loaded, s.compare, s.view, s.analysis.lap_config);
  PlotWindow w;
  // Nothing is joined or compared, so 28 is already session time. It leaves only 2 s before the
  // boundary at 30, below the 5 s minimum, and that older boundary gives way to the new cut.
  w.pending_lap_cut = 28.0;
  s.view.windows.push_back(w);
  apply_window_requests(s.loaded, s.compare, s.view, s.analysis.lap_config, s.status);
  // One boundary came and one went, so the count stays at four and the last lap runs from 28 to
  // 40.
  ASSERT_EQ(s.loaded.session_laps.size(), 4u);
  EXPECT_EQ(s.loaded.session_laps[3], (Lap{4, 28, 40, false}));
  ASSERT_TRUE(s.status.status_note);
  EXPECT_TRUE(s.status.status_note->text.starts_with("Lap boundary at 30.000 s dropped"))
      << s.status.status_note->text;
}

}  // namespace
}  // namespace vexo
