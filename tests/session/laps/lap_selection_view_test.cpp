// The joined view of the laps chosen in the lap selector: which laps it holds and in what
// order, the cursor kept inside it, its sector durations, the comparison that drops it, the
// curves refreshed against it, and the lap data (and datum) the windows then receive.
#include "session/laps/lap_selection_view.h"

#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "app/shell_test_support.h"
#include "session/channel_panel/channel_changes.h"
#include "session/layout/window_refresh.h"
#include "session/shell/channel_change_targets.h"

namespace vexo {
namespace {

// 1 Hz from 0 to 30 s, channel "v" = the time, cut into 0–10, 10–20 and 20–30 s.
AppState three_laps_state() {
  AppState s;
  s.loaded.session = testing::small_session(31, {"v"});
  for (std::size_t i = 0; i <= 30; ++i) s.loaded.session->time[i] = static_cast<double>(i);
  s.loaded.session_laps = {Lap{1, 0, 10, false}, Lap{2, 10, 20, false}, Lap{3, 20, 30, false}};
  s.loaded.sector_times = {{4, 6}, {10}, {3, 3, 4}};
  return s;
}

// The view asked for as the lap changes ask for it, and made by the channel step.
void ask_lap_view(AppState& s) {
  apply_channel_changes(channel_change_targets(s), ChannelChanges{{LapViewChanged{}}});
}

TEST(JoinedLapsView, ChosenLapsInStartOrderWithTheirSectorsAndTheCursorInside) {
  struct Case {
    const char* name;
    std::vector<std::size_t> selected;
    std::vector<std::vector<double>> sector_times;
    std::vector<std::vector<double>> joined_sectors;
  };
  const Case cases[] = {
      {"laps 3 then 1", {2, 0}, {{4, 6}, {10}, {3, 3, 4}}, {{4, 6}, {3, 3, 4}}},
      {"indices beyond the laps ignored",
       {7, 2, 3, 0},
       {{4, 6}, {10}, {3, 3, 4}},
       {{4, 6}, {3, 3, 4}}},
      {"a lap without sector entry gets none", {2, 0}, {{4, 6}}, {{4, 6}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState s = three_laps_state();
    s.loaded.selected_laps = c.selected;
    s.loaded.sector_times = c.sector_times;
    s.loaded.cursor_time = 25.0;
    build_lap_selection_view(s.loaded, s.compare);
    ASSERT_TRUE(s.loaded.lap_view);
    EXPECT_EQ(s.loaded.joined_segments, (std::vector<JoinSegment>{{0, 10, 0}, {20, 30, 10}}));
    EXPECT_DOUBLE_EQ(s.loaded.joined_total_s, 20.0);
    EXPECT_EQ(s.loaded.joined_laps,
              (std::vector<Lap>{Lap{1, 0, 10, false}, Lap{3, 10, 20, false}}));
    EXPECT_EQ(s.loaded.joined_sector_durations, c.joined_sectors);
    EXPECT_EQ(s.loaded.cursor_time, 20.0);
    EXPECT_EQ(s.loaded.lap_view->time.front(), 0.0);
    EXPECT_EQ(s.loaded.lap_view->time.back(), 20.0);
    EXPECT_EQ(s.loaded.lap_view->channels[0].values.back(), 30.0);  // the session's 30 s
  }
}

TEST(JoinedLapsView, NoViewWithoutChosenLapsInCompareModeOrWithoutSession) {
  struct Case {
    const char* name;
    std::vector<std::size_t> selected;
    bool compare;
    bool session;
  };
  const Case cases[] = {
      {"nothing chosen", {}, false, true},
      {"only laps that do not exist", {3, 9}, false, true},
      {"compare mode", {0}, true, true},
      {"no session", {0}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState s = three_laps_state();
    // What an earlier view left behind.
    s.loaded.lap_view = testing::small_session(3, {"v"});
    s.loaded.joined_segments = {{0, 10, 0}};
    s.loaded.joined_laps = {Lap{}};
    s.loaded.joined_sector_durations = {{1}};
    s.loaded.joined_total_s = 10.0;
    s.loaded.selected_laps = c.selected;
    s.compare.compare_mode = c.compare;
    if (!c.session) s.loaded.session.reset();
    s.loaded.cursor_time = 25.0;
    build_lap_selection_view(s.loaded, s.compare);
    EXPECT_FALSE(s.loaded.lap_view);
    EXPECT_TRUE(s.loaded.joined_segments.empty());
    EXPECT_TRUE(s.loaded.joined_laps.empty());
    EXPECT_TRUE(s.loaded.joined_sector_durations.empty());
    EXPECT_EQ(s.loaded.joined_total_s, 0.0);
    EXPECT_EQ(s.loaded.cursor_time, 25.0);  // back on the session's axis, where it was
  }
}

TEST(JoinedLapsView, LeavingCompareModeBuildsItAgainAndCurvesFollowTheShownData) {
  AppState s = three_laps_state();
  PlotWindow w;
  w.curves.push_back(PlotCurve{.channel = 0});
  s.view.windows.push_back(w);
  s.loaded.selected_laps = {0};
  ask_lap_view(s);
  ASSERT_TRUE(s.loaded.lap_view);
  EXPECT_EQ(s.view.windows[0].curves[0].full_max, 10.0);  // the values of lap 1 alone

  s.compare.compare_mode = true;
  ask_lap_view(s);
  EXPECT_FALSE(s.loaded.lap_view);
  EXPECT_EQ(s.view.windows[0].curves[0].full_max, 30.0);  // the whole session again

  s.compare.compare_mode = false;
  ask_lap_view(s);
  ASSERT_TRUE(s.loaded.lap_view);
  EXPECT_EQ(s.loaded.joined_segments, (std::vector<JoinSegment>{{0, 10, 0}}));
  EXPECT_EQ(s.view.windows[0].curves[0].full_max, 10.0);
}

template <class T>
std::vector<T> vec(std::span<const T> s) {
  return {s.begin(), s.end()};
}

FrameContext context_of_state(const AppState& s) {
  return build_frame_context(s.loaded, s.compare, s.view, s.analysis, s.media);
}

// The windows draw the shown axis, so they get its laps and sectors; the lap count stays the
// session's, so that a joined lap keeps its label.
TEST(WindowLapData, WindowsGetTheLapsOfTheShownAxis) {
  AppState s = three_laps_state();
  s.loaded.sector_lines = {Seg{{1, 2}, {3, 4}}};
  s.view.windows.push_back(PlotWindow{});
  const FrameContext session = context_of_state(s);
  EXPECT_EQ(vec(session.laps), s.loaded.session_laps);
  EXPECT_EQ(vec(session.sector_durations), s.loaded.sector_times);
  EXPECT_EQ(session.lap_count, 3u);

  s.loaded.selected_laps = {2};
  ask_lap_view(s);
  const FrameContext joined = context_of_state(s);
  EXPECT_EQ(joined.shown, &*s.loaded.lap_view);
  EXPECT_EQ(joined.laps.data(), s.loaded.joined_laps.data());
  EXPECT_EQ(vec(joined.laps), (std::vector<Lap>{Lap{3, 0, 10, false}}));
  EXPECT_EQ(vec(joined.sector_durations), (std::vector<std::vector<double>>{{3, 3, 4}}));
  EXPECT_EQ(joined.lap_count, 3u);
  EXPECT_EQ(lap_label(joined.laps[0], joined.lap_count), "IN");
  EXPECT_EQ(vec(joined.split_lines), s.loaded.sector_lines);
  // The joined axis is the laps' own: no lap of the session is highlighted on it.
  EXPECT_FALSE(joined.selected_lap);
}

// Every window of the tab reads the one context: the laps are the session's own, not a copy,
// and a values window gets the time window's datum through it, its own left unset.
TEST(WindowLapData, WindowsOfATabReadOneContextWithoutCopies) {
  AppState s = three_laps_state();
  PlotWindow time;
  time.ref_time = 4.0;
  PlotWindow values;
  values.kind = PlotKind::Value;
  s.view.windows = {time, values};
  const FrameContext ctx = context_of_state(s);
  EXPECT_EQ(ctx.shown, &*s.loaded.session);
  EXPECT_EQ(ctx.laps.data(), s.loaded.session_laps.data());
  EXPECT_EQ(ctx.sector_durations.data(), s.loaded.sector_times.data());
  EXPECT_EQ(ctx.datum, 4.0);
  EXPECT_FALSE(s.view.windows[1].ref_time);
}

// A values window takes the datum of the first time window that has one, and loses it with
// that window's; windows of other kinds keep their own.
TEST(WindowLapData, ValuesWindowsShareTheTimeWindowsDatum) {
  AppState s = three_laps_state();
  PlotWindow xy;
  xy.kind = PlotKind::Xy;
  xy.ref_time = 1.0;
  PlotWindow time_a;
  PlotWindow time_b;
  time_b.ref_time = 7.5;
  PlotWindow values;
  values.kind = PlotKind::Value;
  s.view.windows = {xy, time_a, time_b, values};
  EXPECT_EQ(context_of_state(s).datum, 7.5);
  EXPECT_EQ(s.view.windows[0].ref_time, 1.0);

  s.view.windows[1].ref_time = 2.0;
  EXPECT_EQ(context_of_state(s).datum, 2.0);

  s.view.windows[1].ref_time.reset();
  s.view.windows[2].ref_time.reset();
  EXPECT_FALSE(context_of_state(s).datum);
}

}  // namespace
}  // namespace vexo
