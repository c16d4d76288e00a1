// The lap strip's decisions, without drawing: which lap the cards compare with, the session's
// best sectors and theoretical lap, the order of the cards, what each card says, the keys and
// the requests, and where a lap lands on the axis of a joined view or a comparison.
#include "session/laps/lap_strip_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/laps/lap_strip_step.h"
#include "plot_model/common/plot_window.h"
#include "session/laps/lap_summary.h"
#include "session/layout/central_panes.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

// Any ordered comparison with NaN is false, so a search for the smallest sector that started from
// one would never replace it; the sector cases below use it to check that such a value is passed
// over.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Laps end to end from `t0`, numbered from 1.
std::vector<Lap> laps_of(std::initializer_list<double> durations, double t0 = 0.0) {
  std::vector<Lap> laps;
  double t = t0;
  for (double d : durations) {
    // The size before the push gives the number, so the lap at index i carries number i + 1; pins,
    // selections and expected values below are indices. A lap's end and the next one's start are
    // the same sum, so they match exactly.
    laps.push_back(Lap{laps.size() + 1, t, t + d, false});
    t += d;
  }
  return laps;
}

TEST(LapStripModel, ReferenceLap) {
  const struct {
    const char* what;
    std::vector<Lap> laps;
    std::optional<std::size_t> pin;
    std::optional<std::size_t> expected;
  } cases[] = {
      {"fastest complete lap", laps_of({80, 62, 61, 70}), std::nullopt, 2},
      {"the pin wins", laps_of({80, 62, 61, 70}), 1, 1},
      {"a pin on the out lap", laps_of({80, 62, 61, 70}), 0, 0},
      {"a pin past the laps is ignored", laps_of({80, 62, 61, 70}), 4, 2},
      {"first of equal complete laps", laps_of({50, 61, 61, 61, 40}), std::nullopt, 1},
      {"a short in lap is never the reference", laps_of({40, 40.04, 40.03, 8.5}), std::nullopt, 2},
      {"a remainder under the minimum lap time is never the reference",
       laps_of({40, 40.04, 3.0, 40.03, 8.5}), std::nullopt, 3},
      {"only out and in laps: none", laps_of({70, 65}), std::nullopt, std::nullopt},
      {"a single lap: none", laps_of({90}), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The 5.0 is the minimum lap time in seconds. The 3.0 s remainder falls under it, while the
    // 8.5 s in lap passes it and is left out for being last, as the 40 s out lap, quicker than
    // 40.03, is for being first. Only a pin can choose such a lap, and pin 4 is one past the last
    // index, 3.
    EXPECT_EQ(strip_reference_lap(c.laps, c.pin, 5.0), c.expected);
  }
}

TEST(LapStripModel, SectorBestsComeFromCompleteLapsWithTheMostSectors) {
  // Indices 0 and 5 are the out and in laps, so only 1 to 4 can give sector bests, and index 4
  // stops counting once it is shortened.
  auto laps = laps_of({100, 60, 60, 59, 61, 90});
  laps[4].end = laps[4].start + 2.0;  // a remainder left by a cut, under 5 s
  const struct {
    const char* what;
    std::vector<std::vector<double>> sectors;
    std::vector<double> best;
    std::optional<double> theoretical;
  } cases[] = {
      {"3, 3 and 2 sectors: the two-sector lap gives nothing",
       {{}, {20, 20, 20}, {21, 18, 21}, {9, 50}, {}, {}},
       {20, 18, 20},
       58.0},
      {"NaN never wins", {{}, {20, kNan, 20}, {21, 18, 21}, {}, {}, {}}, {20, 18, 20}, 58.0},
      {"out and in laps give nothing, whatever their sectors",
       {{1, 1, 1}, {20, 20}, {19, 21}, {}, {}, {1, 1, 1}},
       {19, 20},
       39.0},
      {"neither does a lap under the minimum lap time",
       {{}, {20, 20}, {19, 21}, {}, {1, 1}, {}},
       {19, 20},
       39.0},
      {"one sector per lap: no theoretical lap",
       {{}, {60}, {60}, {59}, {61}, {}},
       {},
       std::nullopt},
      {"no sectors at all", {}, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The best of each sector may come from different laps: 20 from lap 1 and 18 from lap 2 give
    // 20 + 18 + 20 = 58. The two-sector lap must stay out, or its 9 would win the first sector
    // although it covers another stretch.
    const SectorBests b = sector_bests(laps, c.sectors, 5.0);
    EXPECT_EQ(b.best, c.best);
    ASSERT_EQ(b.theoretical_best.has_value(), c.theoretical.has_value());
    if (c.theoretical) {
      EXPECT_DOUBLE_EQ(*b.theoretical_best, *c.theoretical);
    }
  }
  // One lap with two sectors is enough, and a lap with a single entry does not count.
  EXPECT_TRUE(any_lap_has_sectors(std::vector<std::vector<double>>{{}, {1.0, 2.0}}));
  EXPECT_FALSE(any_lap_has_sectors(std::vector<std::vector<double>>{{1.0}, {}}));
}

TEST(LapStripModel, OrderTakesEveryLapAndKeepsEqualDurationsInLapOrder) {
  // The two 40 s laps, indices 1 and 2, keep that order in both directions, so slowest first is
  // not fastest first reversed, which would put 2 before 1.
  const auto laps = laps_of({50, 40, 40, 60, 30});
  const struct {
    LapOrder order;
    std::vector<std::size_t> expected;
  } cases[] = {
      {LapOrder::ByNumber, {0, 1, 2, 3, 4}},
      {LapOrder::FastestFirst, {4, 1, 2, 0, 3}},  // the in lap is the shortest
      {LapOrder::SlowestFirst, {3, 0, 1, 2, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.order));
    EXPECT_EQ(lap_display_order(laps, c.order), c.expected);
  }
  EXPECT_EQ(lap_display_order(laps_of({10}), LapOrder::SlowestFirst), std::vector<std::size_t>{0});
}

// What each card of a session says, from the summaries the strip makes.
std::vector<LapCardState> card_states(const std::vector<Lap>& laps, bool english,
                                      std::vector<LapSummary>* summaries = nullptr) {
  // The reference and the fastest lap are found once for the whole session and handed to each
  // summary, so all cards are measured against the same lap. No pin is given, so the reference is
  // the fastest complete lap.
  const auto reference = strip_reference_lap(laps, std::nullopt, 5.0);
  const auto fastest = fastest_counting_lap(laps, laps.size(), 5.0);
  std::vector<LapCardState> out;
  for (std::size_t i = 0; i < laps.size(); ++i) {
    const LapSummary s =
        format_lap_summary(i, laps, {}, {}, reference, fastest, {}, 5.0, false, english);
    out.push_back(lap_card_state(s, laps[i]));
    // Filled in step with the returned states, so the same index gives the summary and the card of
    // one lap.
    if (summaries) summaries->push_back(s);
  }
  return out;
}

// Tells which alternative the card's delta holds. Ask it in an ASSERT before std::get, which
// throws on a different alternative.
template <class D>
bool is(const LapCardState& s) {
  return std::holds_alternative<D>(s.delta);
}

TEST(LapStripModel, CardStatesOfASingleLapAndOfFiveLaps) {
  // The only lap is both first and last, and the out lap takes precedence.
  const auto single = card_states(laps_of({95}), true);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_TRUE(is<DeltaOutLap>(single[0]));  // an out lap: never a reference
  EXPECT_FALSE(single[0].timed);
  EXPECT_FALSE(single[0].fastest);

  std::vector<LapSummary> summaries;
  const auto five = card_states(laps_of({80, 62, 61.5, 62.3, 70}), true, &summaries);
  ASSERT_EQ(five.size(), 5u);
  EXPECT_TRUE(is<DeltaOutLap>(five[0]));
  EXPECT_FALSE(five[0].timed);
  EXPECT_EQ(summaries[0].label, "OUT");
  EXPECT_TRUE(is<DeltaInLap>(five[4]));
  EXPECT_EQ(summaries[4].label, "IN");
  for (std::size_t i = 1; i <= 3; ++i) {
    EXPECT_TRUE(five[i].timed && five[i].complete) << i;
    // The label is the index and not the lap's number: the lap at index 1 has number 2 and reads
    // "1", because the out lap is counted as 0.
    EXPECT_EQ(summaries[i].label, std::to_string(i));
  }
  EXPECT_TRUE(is<DeltaReferenceLap>(five[2]));
  EXPECT_TRUE(five[2].fastest);
  ASSERT_TRUE(is<DeltaText>(five[1]));
  // 62 − 61.5 against the reference at index 2; lap 3 gives 62.3 − 61.5 = 0.80 in the same way.
  EXPECT_EQ(std::get<DeltaText>(five[1].delta).text, "+0.50");
  EXPECT_EQ(std::get<DeltaText>(five[1].delta).pace, Pace::Slower);
  ASSERT_TRUE(is<DeltaText>(five[3]));
  EXPECT_EQ(std::get<DeltaText>(five[3].delta).text, "+0.80");
}

TEST(LapStripModel, StandingStartReadsAsTimedButIsNeverCompared) {
  auto laps = laps_of({75, 62, 61, 70});
  // The flag changes how the first lap reads: "0" in place of "OUT", and timed. It still isn't
  // complete, so the summary carries no difference for it.
  laps[0].standing = true;
  std::vector<LapSummary> summaries;
  const auto states = card_states(laps, false, &summaries);
  EXPECT_EQ(summaries[0].label, "0");
  EXPECT_TRUE(states[0].timed);
  EXPECT_FALSE(states[0].complete);
  EXPECT_TRUE(is<DeltaStandingStart>(states[0]));
  EXPECT_FALSE(summaries[0].delta);
}

TEST(LapStripModel, DifferencesCarryTheirSignPaceAndLanguage) {
  // Lap 2 is the pinned reference; laps 1 and 3 are as fast and 0.4 s faster.
  const auto laps = laps_of({80, 61.4, 61.4, 61.0, 70});
  const struct {
    std::size_t lap;
    bool english;
    const char* text;
    Pace pace;
  } cases[] = {
      {1, true, "+0.00", Pace::Even},
      {3, true, "−0.40", Pace::Faster},
      {3, false, "−0,40", Pace::Faster},
  };
  const auto fastest = fastest_counting_lap(laps, laps.size(), 5.0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The reference is given outright as index 2, although lap 3 is faster at 61.0 s, so a
    // negative difference can appear. Lap durations are end minus start and can differ in their
    // last bits, yet lap 1 must still read as even.
    const LapSummary s =
        format_lap_summary(c.lap, laps, {}, {}, 2, fastest, {}, 5.0, false, c.english);
    const LapCardState state = lap_card_state(s, laps[c.lap]);
    ASSERT_TRUE(is<DeltaText>(state));
    EXPECT_EQ(std::get<DeltaText>(state.delta).text, c.text);
    EXPECT_EQ(std::get<DeltaText>(state.delta).pace, c.pace);
  }
  // The summaries carry the tone as a plain integer; these three values fix how it maps to the
  // pace on a card.
  EXPECT_EQ(pace_of_tone(0), Pace::Even);
  EXPECT_EQ(pace_of_tone(1), Pace::Faster);
  EXPECT_EQ(pace_of_tone(2), Pace::Slower);
}

TEST(LapStripModel, StartToSplitSumsTheCellsAndKeepsTheirMarks) {
  const auto laps = laps_of({80, 62.0, 61.5, 70});
  const std::vector<std::vector<double>> sectors = {{}, {20.0, 22.0, 20.0}, {19.5, 22.5, 19.5}, {}};
  const SectorBests bests = sector_bests(laps, sectors, 5.0);
  const auto fastest = fastest_counting_lap(laps, laps.size(), 5.0);
  const LapSummary own =
      format_lap_summary(1, laps, sectors, {}, 2, fastest, bests.best, 5.0, false, true);
  // Only the flag before the language differs from the call above. It turns the cells 20, 22, 20
  // into the running sums 20, 42, 62.
  const LapSummary sums =
      format_lap_summary(1, laps, sectors, {}, 2, fastest, bests.best, 5.0, true, true);
  ASSERT_EQ(sums.sectors.size(), 3u);
  EXPECT_EQ(own.sectors[2].text, "20.00");
  EXPECT_EQ(sums.sectors[2].text, "62.00");  // the lap time
  for (std::size_t k = 0; k < 3; ++k) {
    // The marks must come from the sector itself. In the middle one 22.0 s beats the reference's
    // 22.5 s and is the session's best, while the sums are level: 20 + 22 = 42 and 19.5 + 22.5 =
    // 42.
    EXPECT_EQ(sums.sectors[k].best, own.sectors[k].best) << k;
    EXPECT_EQ(sums.sectors[k].tone, own.sectors[k].tone) << k;
  }
  EXPECT_TRUE(own.sectors[1].best);
  EXPECT_EQ(own.sectors[0].tone, 2);  // 20.0 against the reference's 19.5
}

// A session of four laps of 10 s from t = 100 s.
LoadedSession strip_four_laps() {
  LoadedSession loaded;
  loaded.session_laps = laps_of({10, 10, 10, 10}, 100.0);
  // Before the first lap's start at 100 s, so a jump to any lap is visible.
  loaded.cursor_time = 0.0;
  return loaded;
}

TEST(LapStripKeys, ArrowsMoveTheCurrentLapAndRPinsIt) {
  const struct {
    const char* what;
    std::size_t selected;
    LapStripKeys keys;
    std::size_t expected;
    std::optional<double> cursor;  // none: unchanged
    std::optional<std::size_t> pin;
  } cases[] = {
      {"down", 1, {.down = true}, 2, 120.0, std::nullopt},
      {"down on the last lap", 3, {.down = true}, 3, 130.0, std::nullopt},
      {"up on the first lap stays and moves the cursor", 0, {.up = true}, 0, 100.0, std::nullopt},
      {"down then up", 1, {.down = true, .up = true}, 1, 110.0, std::nullopt},
      {"R pins the current lap", 2, {.pin = true}, 2, std::nullopt, 2},
      {"a stale current lap is pinned and kept inside the laps",
       9,
       {.pin = true},
       3,
       std::nullopt,
       3},
      {"no key", 9, {}, 3, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoadedSession loaded = strip_four_laps();
    // No lap starts at −1, so a case without an expected cursor proves that the keys left it
    // alone.
    loaded.cursor_time = -1.0;
    loaded.selected_lap = c.selected;
    // An index past the laps is brought inside first, so a stale 9 is pinned as 3. Down is applied
    // before up: 1 goes to 2 and back to 1, with the cursor at that lap's start, 110 s. At either
    // end the lap stays but the cursor still moves to its start.
    apply_lap_strip_keys(loaded, Comparison{}, c.keys);
    EXPECT_EQ(loaded.selected_lap, c.expected);
    EXPECT_DOUBLE_EQ(loaded.cursor_time, c.cursor.value_or(-1.0));
    EXPECT_EQ(loaded.reference_lap_pin, c.pin);
  }
}

PlotWindow strip_time_window(PlotKind kind = PlotKind::Time) {
  PlotWindow w;
  w.kind = kind;
  w.view_start = 0.0;
  w.view_end = 200.0;
  return w;
}

TEST(LapStripRequests, SectorZoomPushesTheViewAndKeepsFiftyBackEntries) {
  AppState s;
  s.loaded = strip_four_laps();
  s.view.windows.push_back(strip_time_window());
  s.view.windows.push_back(strip_time_window(PlotKind::Xy));
  // Fills the history with ranges ending at 1 to 50. The zoom adds the current view, 0 to 200, as
  // entry 51, so the range ending at 1 drops out and the one ending at 2 becomes the front.
  for (int k = 0; k < 50; ++k) s.view.windows[0].zoom_undo.push_back(XRange{0.0, 1.0 + k});
  s.view.windows[0].zoom_redo.push_back(XRange{5, 6});
  apply_lap_strip_requests(s.loaded, s.compare, s.view,
                           LapStripRequests{.sector_range = XRange{112.0, 115.5}});
  const PlotWindow& w = s.view.windows[0];
  ASSERT_EQ(w.zoom_undo.size(), 50u);
  EXPECT_EQ(w.zoom_undo.front(), (XRange{0.0, 2.0}));  // the oldest went
  EXPECT_EQ(w.zoom_undo.back(), (XRange{0.0, 200.0}));
  EXPECT_TRUE(w.zoom_redo.empty());
  EXPECT_EQ(w.pending_x_range, (XRange{112.0, 115.5}));
  // Only the time window is zoomed; the Xy window gets neither a range nor a history entry.
  EXPECT_FALSE(s.view.windows[1].pending_x_range);
  EXPECT_TRUE(s.view.windows[1].zoom_undo.empty());
  EXPECT_DOUBLE_EQ(s.loaded.cursor_time, 112.0);
  EXPECT_EQ(s.loaded.selected_lap, 0u);  // a sector is not a card click

  // An empty range zooms nothing but still moves the cursor.
  apply_lap_strip_requests(s.loaded, s.compare, s.view,
                           LapStripRequests{.sector_range = XRange{120.0, 120.0}});
  EXPECT_EQ(s.view.windows[0].pending_x_range, (XRange{112.0, 115.5}));
  EXPECT_DOUBLE_EQ(s.loaded.cursor_time, 120.0);
}

TEST(LapStripRequests, SelectPinAndTickInTheirOrder) {
  AppState s;
  s.loaded = strip_four_laps();
  // The plain click has to be handled before the shift click. The shift click turns compare mode
  // on, and a click placed after that would put the cursor on the comparison's axis instead of at
  // 120 s.
  apply_lap_strip_requests(
      s.loaded, s.compare, s.view,
      LapStripRequests{.clicked_lap = 2, .shift_clicked_lap = 1, .right_clicked_lap = 3});
  EXPECT_EQ(s.loaded.selected_lap, 2u);
  EXPECT_DOUBLE_EQ(s.loaded.cursor_time, 120.0);
  EXPECT_EQ(s.loaded.reference_lap_pin, 3u);
  EXPECT_TRUE(s.compare.compare_mode);
  ASSERT_EQ(s.compare.compared_entries.size(), 1u);
  // An entry without a file index belongs to the session itself.
  EXPECT_FALSE(compared_file_index(s.compare.compared_entries[0].source));
  EXPECT_EQ(s.compare.compared_entries[0].lap, 1u);

  apply_lap_strip_requests(s.loaded, s.compare, s.view, LapStripRequests{.shift_clicked_lap = 2});
  ASSERT_EQ(s.compare.compared_entries.size(), 2u);
  EXPECT_NE(s.compare.compared_entries[0].colour, s.compare.compared_entries[1].colour);
  // Points at the entry of lap 2. The next shift click on lap 1 removes entry 0, so this index has
  // to move down with its entry from 1 to 0.
  s.compare.offset_drag_entry = 1;
  apply_lap_strip_requests(s.loaded, s.compare, s.view, LapStripRequests{.shift_clicked_lap = 1});
  ASSERT_EQ(s.compare.compared_entries.size(), 1u);
  EXPECT_EQ(s.compare.compared_entries[0].lap, 2u);
  EXPECT_EQ(s.compare.offset_drag_entry, 0u);  // still the same entry
  EXPECT_TRUE(s.compare.compare_mode);
}

// Laps 1 and 3 of four joined: lap 1 (110–120 s) at 0 s, lap 3 (130–140 s) at 10 s.
void join_laps_one_and_three(LoadedSession& loaded) {
  // The third number is where the segment begins on the joined axis. A session time inside it
  // shows at time − start + that number, so 132 s gives 132 − 130 + 10 = 12 s.
  loaded.joined_segments = {{110.0, 120.0, 0.0}, {130.0, 140.0, 10.0}};
  loaded.joined_total_s = 20.0;
}

TEST(LapStripRequests, AJoinedViewTakesTimesOnItsOwnAxis) {
  AppState s;
  s.loaded = strip_four_laps();
  join_laps_one_and_three(s.loaded);
  s.view.windows.push_back(strip_time_window());

  apply_lap_strip_requests(s.loaded, s.compare, s.view,
                           LapStripRequests{.sector_range = XRange{132.0, 135.0}});
  EXPECT_EQ(s.view.windows[0].pending_x_range, (XRange{12.0, 15.0}));
  EXPECT_DOUBLE_EQ(s.loaded.cursor_time, 12.0);

  apply_lap_strip_requests(s.loaded, s.compare, s.view, LapStripRequests{.clicked_lap = 3});
  EXPECT_EQ(s.loaded.selected_lap, 3u);
  EXPECT_DOUBLE_EQ(s.loaded.cursor_time, 10.0);

  // Lap 2 is not joined, though it starts where joined lap 1 ends: the current lap changes,
  // the cursor and the views do not.
  s.view.windows[0].pending_x_range.reset();
  apply_lap_strip_requests(s.loaded, s.compare, s.view, LapStripRequests{.clicked_lap = 2});
  apply_lap_strip_requests(s.loaded, s.compare, s.view,
                           LapStripRequests{.sector_range = XRange{121.0, 124.0}});
  EXPECT_EQ(s.loaded.selected_lap, 2u);
  EXPECT_DOUBLE_EQ(s.loaded.cursor_time, 10.0);
  EXPECT_FALSE(s.view.windows[0].pending_x_range);

  // The arrow keys follow the same rule.
  apply_lap_strip_keys(s.loaded, s.compare, LapStripKeys{.up = true});
  EXPECT_EQ(s.loaded.selected_lap, 1u);
  EXPECT_DOUBLE_EQ(s.loaded.cursor_time, 0.0);
  // Taken as the end of joined lap 1, lap 2's start would show at 120 − 110 = 10 s; the cursor
  // staying at 0 proves that it isn't.
  apply_lap_strip_keys(s.loaded, s.compare, LapStripKeys{.down = true});
  EXPECT_EQ(s.loaded.selected_lap, 2u);
  EXPECT_DOUBLE_EQ(s.loaded.cursor_time, 0.0);
}

TEST(LapStripRequests, CompareModeMovesTheComparisonsCursor) {
  AppState s;
  s.loaded = strip_four_laps();
  s.compare.compare_mode = true;
  // Lap 1 of the session, shifted by 0.5 s. Its start at 110 s is the zero of the comparison's
  // axis before the shift.
  s.compare.compared_entries.push_back(ComparedEntry{CompareMain{}, 1, 0.5, {}});
  apply_lap_strip_requests(s.loaded, s.compare, s.view, LapStripRequests{.clicked_lap = 3});
  EXPECT_DOUBLE_EQ(s.loaded.cursor_time, 130.0 - 110.0 + 0.5);
  // The comparison reads it back as the lap's start.
  EXPECT_DOUBLE_EQ(cursor_in_session_time(s.loaded, s.compare), 130.0);
  EXPECT_DOUBLE_EQ(shown_to_session_time(s.loaded, s.compare, s.loaded.cursor_time), 130.0);
}

}  // namespace
}  // namespace vexo
