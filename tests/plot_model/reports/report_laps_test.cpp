// Which laps the delta and corner reports cover: the lap under the cursor and the fastest
// other one, the compared selections in comparison mode, the whole file without laps; the
// session each entry is read on, and the fingerprint that tells when a session's position or
// speed channels changed.

#include "plot_model/reports/report_laps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/corners.h"
#include "analysis/delta_segments.h"
#include "analysis/dist.h"
#include "plot_view/plot_testing.h"
#include "plot_view/report_tracks.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

// Two colours that differ from each other, so a check on an entry's colour also tells whether the
// entry was built as the current lap or as the best one.
constexpr CurveColor kRlCurrent{1, 2, 3, 255};
constexpr CurveColor kRlBest{4, 5, 6, 255};
constexpr ReportLapColours kRlColours{kRlCurrent, kRlBest};
const double kRlNaN = std::numeric_limits<double>::quiet_NaN();

// Five samples one second apart put the time base at 0 to 4 s, which is the span the whole-file
// entry must report. The source name is set because each report entry carries the name of the
// session it came from.
Dataset rl_session() {
  Dataset ds = testing::session_of(5, 1.0, {});
  ds.source = "main.v3d";
  return ds;
}

// Reduces entries to their labels, in order, so one comparison checks which laps were picked, how
// they are named and that the current lap comes before the best.
std::vector<std::string> rl_labels(const std::vector<ReportLap>& laps) {
  std::vector<std::string> out;
  for (const ReportLap& l : laps) out.push_back(l.label);
  return out;
}

TEST(ReportLaps, LapUnderTheCursorThenTheFastestOther) {
  ScopedLang lang(Lang::En);
  // Durations 10, 8, 9, 8, 7 and an in lap of 3: laps 2 and 4 (the strip's 1 and 3) tie,
  // the earlier wins; the out lap, the in lap and lap 5 (7 s, under the 7.5 s minimum)
  // never are the best, however short.
  const std::vector<Lap> laps = {{1, 0, 10, false},  {2, 10, 18, false}, {3, 18, 27, false},
                                 {4, 27, 35, false}, {5, 35, 42, false}, {6, 42, 45, false}};
  struct Case {
    const char* what;
    double cursor;
    bool add_best;
    std::vector<std::string> want;
  };
  // Labels run one behind the lap numbers, because lap 1 reads "OUT": a cursor at 20 s falls in
  // lap number 3 (18 to 27 s), shown as "Lap 2", and the best is number 2, shown as "Lap 1". A
  // cursor outside the laps, or one that is not a number, falls back to the first lap rather than
  // to an empty report.
  const Case cases[] = {
      {"inside lap 3", 20.0, true, {"Lap 2", "Lap 1 (best)"}},
      {"on the end of lap 1 and the start of lap 2: the earlier",
       10.0,
       true,
       {"OUT", "Lap 1 (best)"}},
      {"the current lap is never its own best", 12.0, true, {"Lap 1", "Lap 3 (best)"}},
      {"before the first lap", -5.0, true, {"OUT", "Lap 1 (best)"}},
      {"after the last lap", 99.0, true, {"OUT", "Lap 1 (best)"}},
      {"a cursor that is not a number", kRlNaN, true, {"OUT", "Lap 1 (best)"}},
      {"the in lap as current", 44.0, true, {"IN", "Lap 1 (best)"}},
      {"without the best", 30.0, false, {"Lap 3"}},
  };
  const Dataset ds = rl_session();
  for (const Case& c : cases) {
    // The second argument is the session's lap count and decides which lap is the in lap: here
    // number 6 of 6. The empty braces are the compared selections, so the cursor chooses the
    // current lap.
    const auto got = report_laps(laps, laps.size(), 7.5, ds, c.cursor, {}, c.add_best, kRlColours);
    EXPECT_EQ(rl_labels(got), c.want) << c.what;
    // Has to stop the test here, since the checks below index the first entry.
    ASSERT_FALSE(got.empty()) << c.what;
    EXPECT_EQ(got[0].colour, kRlCurrent) << c.what;
    EXPECT_EQ(got[0].source, "main.v3d") << c.what;
    if (got.size() > 1) EXPECT_EQ(got[1].colour, kRlBest) << c.what;
  }
  // The bounds are those of the laps themselves. The current lap (18 to 27 s) stays first although
  // the best one (10 to 18 s) was driven before it: the order is by role, not by time.
  const auto inside = report_laps(laps, laps.size(), 7.5, ds, 20.0, {}, true, kRlColours);
  EXPECT_EQ(inside[0].start, 18.0);
  EXPECT_EQ(inside[0].end, 27.0);
  EXPECT_EQ(inside[1].start, 10.0);
  EXPECT_EQ(inside[1].end, 18.0);
}

TEST(ReportLaps, TwoLapsStandingStartsAndOneLap) {
  ScopedLang lang(Lang::Fr);
  const Dataset ds = rl_session();
  // Two laps are an out lap and an in lap: neither is a best for the other.
  const std::vector<Lap> two = {{1, 0, 5, false}, {2, 5, 50, false}};
  // Lap 2 lasts 45 s, far above the 5 s minimum, so what rules it out as the best is being the
  // last of two laps, not its length.
  EXPECT_EQ(rl_labels(report_laps(two, two.size(), 5.0, ds, 1.0, {}, true, kRlColours)),
            (std::vector<std::string>{"OUT"}));
  // A standing-start lap is "Lap 0" as current; being the first lap, it is never the best.
  const std::vector<Lap> standing = {
      {1, 0, 5, true}, {2, 5, 50, false}, {3, 50, 90, false}, {4, 90, 95, false}};
  // With the cursor at 60 s the current lap is number 3 (40 s), which leaves number 2 (45 s) as
  // the fastest other lap. With the cursor in the first lap, number 3 is free again and wins.
  EXPECT_EQ(rl_labels(report_laps(standing, standing.size(), 5.0, ds, 60.0, {}, true, kRlColours)),
            (std::vector<std::string>{"Lap 2", "Lap 1 (meilleur)"}));
  EXPECT_EQ(rl_labels(report_laps(standing, standing.size(), 5.0, ds, 1.0, {}, true, kRlColours)),
            (std::vector<std::string>{"Lap 0", "Lap 2 (meilleur)"}));
  const std::vector<Lap> one = {{1, 0, 5, false}};
  EXPECT_EQ(rl_labels(report_laps(one, one.size(), 5.0, ds, 1.0, {}, true, kRlColours)),
            (std::vector<std::string>{"OUT"}));
  // The laps of a joined view are named and counted against the session's lap list.
  const std::vector<Lap> joined = {{3, 0, 40, false}, {5, 40, 48, false}};
  // The span holds two laps but the count passed is 5, so lap number 5 reads "IN" and number 3
  // remains a lap that can be the best. Passing the size of the span would lose the match between
  // the last number and the count.
  EXPECT_EQ(rl_labels(report_laps(joined, 5, 5.0, ds, 45.0, {}, true, kRlColours)),
            (std::vector<std::string>{"IN", "Lap 2 (meilleur)"}));
}

TEST(ReportLaps, WholeFileWithoutLapsOrNothing) {
  ScopedLang lang(Lang::Fr);
  const Dataset ds = rl_session();
  // The best is asked for here too, yet a session without laps yields a single entry, drawn in the
  // current lap's colour.
  const auto file = report_laps({}, 0, 5.0, ds, 0.0, {}, true, kRlColours);
  ASSERT_EQ(file.size(), 1u);
  EXPECT_EQ(file[0], (ReportLap{"main.v3d", "Fichier", 0.0, 4.0, kRlCurrent}));
  // The label is made at the time of the call, so a change of language shows in the next report.
  lang.set(Lang::En);
  EXPECT_EQ(report_laps({}, 0, 5.0, ds, 0.0, {}, true, kRlColours)[0].label, "File");

  // A single sample spans no time, so there is nothing to report on and the list is empty. The
  // same holds for a data set without samples.
  Dataset single = testing::session_of(1, 1.0, {});
  EXPECT_TRUE(report_laps({}, 0, 5.0, single, 0.0, {}, true, kRlColours).empty());
  Dataset flat = testing::session_of(3, 0.0, {});  // last sample not above the first
  EXPECT_TRUE(report_laps({}, 0, 5.0, flat, 0.0, {}, true, kRlColours).empty());
  EXPECT_TRUE(report_laps({}, 0, 5.0, Dataset{}, 0.0, {}, true, kRlColours).empty());
}

TEST(ReportLaps, ComparedSelectionsInTheirOrderAndTheirSessions) {
  const Dataset main = rl_session();
  Dataset other = rl_session();
  other.source = "other.v3d";
  const std::vector<Lap> laps = {{1, 0, 2, false}, {2, 2, 4, false}};
  // The middle selection has no data set. Placing it between two valid ones shows that the entries
  // after it move up and keep their order.
  std::vector<ComparedTrace> compared(3);
  compared[0] = {
      .label = "other · 2", .dataset = &other, .start = 7, .end = 9, .colour = {9, 9, 9, 255}};
  compared[1] = {.label = "gone", .dataset = nullptr, .start = 1, .end = 2};
  compared[2] = {.label = "main · 1",
                 .dataset = &main,
                 .start = 0,
                 .end = 2,
                 .colour = {8, 8, 8, 255},
                 .chosen_reference = true};
  // The cursor at 3 s lies in lap 2 of the main session and the best is requested, but neither
  // adds an entry once selections are compared. Bounds, labels and colours come from the
  // selections.
  const auto got = report_laps(laps, laps.size(), 5.0, main, 3.0, compared, true, kRlColours);
  // The chosen-reference flag plays no part; a selection without a data set is left out.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], (ReportLap{"other.v3d", "other · 2", 7, 9, {9, 9, 9, 255}}));
  EXPECT_EQ(got[1], (ReportLap{"main.v3d", "main · 1", 0, 2, {8, 8, 8, 255}}));
  // This list must skip the same selections as the report does, because entry i is read on session
  // i. If the null one kept its place, "main · 1" would be paired with no session.
  const auto sessions = report_lap_sessions(got.size(), main, compared);
  EXPECT_EQ(sessions, (std::vector<const Dataset*>{&other, &main}));
  // Outside comparison mode every entry is read on the main session.
  EXPECT_EQ(report_lap_sessions(2, main, {}), (std::vector<const Dataset*>{&main, &main}));

  // A single compared selection is still comparison mode: it stays alone, with no best lap added
  // beside it.
  const auto alone = report_laps(laps, laps.size(), 5.0, main, 3.0, std::span(compared).first(1),
                                 true, kRlColours);
  EXPECT_EQ(rl_labels(alone), (std::vector<std::string>{"other · 2"}));
}

TEST(ReportSessionFingerprint, ChangesWithThePositionAndSpeedChannelsOnly) {
  Dataset ds = testing::session_of(100, 0.1,
                                   {{"gps_lat", testing::ramp(100, 1e-5)},
                                    {"gps_lng", testing::ramp(100, 1e-5)},
                                    {"gps_speed_kmh", testing::ramp(100)},
                                    {"rpm", testing::ramp(100)}});
  // The position channels are passed by name, while the speed and validity channels are found by
  // the function itself, as the cases below show.
  const std::uint64_t base = report_session_fingerprint(ds, "gps_lat", "gps_lng");
  EXPECT_EQ(report_session_fingerprint(ds, "gps_lat", "gps_lng"), base);

  struct Case {
    const char* what;
    std::function<void(Dataset&)> edit;
    bool changes;
  };
  // Edits address channels by position: 0 is the latitude, 1 the longitude, 2 the speed and 3 the
  // unrelated one. Calibrations count as well as raw values, but only on channels the reports
  // read.
  const Case cases[] = {
      {"an unrelated channel's values", [](Dataset& d) { d.channels[3].values[50] = 7.0; }, false},
      {"an unrelated channel's calibration",
       [](Dataset& d) {
         d.channels[3].cal = ChannelCal{2.0, 0.0, "x"};
       },
       false},
      {"the latitude's calibration",
       [](Dataset& d) {
         d.channels[0].cal = ChannelCal{1.0, 1e-6, ""};
       },
       true},
      {"the speed's calibration",
       [](Dataset& d) {
         d.channels[2].cal = ChannelCal{3.6, 0.0, ""};
       },
       true},
      {"the longitude refilled in place",
       [](Dataset& d) {
         for (double& v : d.channels[1].values) v += 1e-4;
       },
       true},
      {"the speed given its own time base",
       [](Dataset& d) { d.channels[2].time = to_samples(testing::ramp(100, 0.1)); }, true},
      {"a validity channel added",
       [](Dataset& d) {
         Channel valid;
         valid.name = "gps_valid";
         valid.values.assign(100, 1.0);
         d.channels.push_back(valid);
       },
       true},
      {"the session's time base", [](Dataset& d) { d.time.back() += 1.0; }, true},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one edit from leaking into the next. The edit is judged
    // against the copy's own fingerprint, because a copy already differs from the original and
    // comparing with the base would make every edit look like a change.
    Dataset edited = ds;
    const std::uint64_t copy = report_session_fingerprint(edited, "gps_lat", "gps_lng");
    EXPECT_NE(copy, base) << c.what << ": another session, other buffers";
    c.edit(edited);
    EXPECT_EQ(report_session_fingerprint(edited, "gps_lat", "gps_lng") != copy, c.changes)
        << c.what;
  }
  // The same data read through other channel names is another input, so the names change the
  // fingerprint too.
  EXPECT_NE(report_session_fingerprint(ds, "lat", "lng"), base);
}

TEST(ReportLapWindow, ReadsALapAsTheWholeSessionDoes) {
  // Three laps; the positions and speed on a 5 Hz time base of their own (one second of it
  // stretched so that no sample falls on a lap bound), a validity flag on the session's.
  testing::ReportSession s =
      testing::report_session({testing::drive_north(800, 10.0), testing::drive_north(800, 8.0),
                               testing::drive_north(800, 9.0)});
  Dataset& ds = s.ds;
  std::vector<double> own;
  // Stopping before the session's last time guarantees that the search below finds a sample at or
  // after each of these times, so its index stays in range.
  for (double t = 0.03; t < ds.time.back(); t += 0.2) own.push_back(t);
  for (std::size_t c = 0; c < 3; ++c) {
    Channel& ch = ds.channels[c];
    std::vector<double> v(own.size());
    for (std::size_t i = 0; i < own.size(); ++i) {
      // Takes the first session sample at or after the new time, without interpolating.
      const auto at = std::lower_bound(ds.time.begin(), ds.time.end(), own[i]) - ds.time.begin();
      v[i] = ch.values[static_cast<std::size_t>(at)];
    }
    // Values and times are replaced together, as a channel with its own time base needs one time
    // for each value.
    ch.values = to_samples(v);
    ch.time = to_samples(own);
  }
  // A scale and an offset that both alter the values make the speed comparison fail if the window
  // drops the calibration.
  ds.channels[2].cal = ChannelCal{0.5, 1.0, "km/h"};
  Channel valid;
  valid.name = "gps_valid";
  valid.values.assign(ds.time.size(), 1.0);
  // One cleared flag halfway through the session gives the path something to treat differently, so
  // the window has to carry the flags at the right samples.
  valid.values[ds.time.size() / 2] = 0.0;
  ds.channels.push_back(valid);
  Channel other;
  other.name = "rpm";
  other.values.assign(ds.time.size(), 3.0);
  ds.channels.push_back(other);

  const std::vector<Seg> splits = {testing::line_across_north(200),
                                   testing::line_across_north(600)};
  for (const Lap& lap : s.laps) {
    // The window keeps as many channels as the session, in the same order, but a channel the
    // reports do not read keeps just its name. Code that addresses channels by index therefore
    // works on both.
    const Dataset window = report_lap_window(ds, lap.start, lap.end, "gps_lat", "gps_lng");
    ASSERT_EQ(window.channels.size(), ds.channels.size());
    EXPECT_EQ(window.channels[4].name, "rpm");
    EXPECT_TRUE(window.channels[4].values.empty());
    // Shows that the window really is cut: one lap of three must hold less than half of the
    // samples. A plain copy of the session would pass the equality checks below.
    EXPECT_LT(window.channels[0].values.size(), own.size() / 2);
    // The same path is built from the full session and from the window, and the two must be equal
    // exactly, not nearly.
    const auto whole = build_lap_path(ds, lap.start, lap.end, "gps_lat", "gps_lng");
    const auto cut = build_lap_path(window, lap.start, lap.end, "gps_lat", "gps_lng");
    ASSERT_TRUE(whole);
    EXPECT_EQ(cut, whole) << lap.number;
    EXPECT_EQ(
        sorted_split_distances(window, *cut, lap.start, lap.end, splits, "gps_lat", "gps_lng"),
        sorted_split_distances(ds, *whole, lap.start, lap.end, splits, "gps_lat", "gps_lng"));
    const auto speed_whole = speed_series_kmh(ds);
    const auto speed_cut = speed_series_kmh(window);
    ASSERT_TRUE(speed_cut);
    // The lap bounds are the demanding points: a bound between two samples is interpolated from
    // one on each side, so the window must reach past the lap to its neighbours.
    for (double t : {lap.start, 0.5 * (lap.start + lap.end), lap.end}) {
      EXPECT_DOUBLE_EQ(interpolate_sorted(speed_cut->times, speed_cut->kmh, t),
                       interpolate_sorted(speed_whole->times, speed_whole->kmh, t));
    }
  }
  // A bound that is not a number gives a window without samples.
  EXPECT_TRUE(report_lap_window(ds, kRlNaN, 5.0, "gps_lat", "gps_lng").time.empty());
}

}  // namespace
}  // namespace vexo
