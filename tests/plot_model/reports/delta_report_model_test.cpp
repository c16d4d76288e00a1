// The delta report's rows on generated GPS drives: the reference cut by step, by split lines
// and by corners, the other laps' losses and running totals, the reference taken from the
// first lap that has a path, the cache and what rebuilds it (including a change of the
// position channels' values), and the delta cells' texts and tones.

#include "plot_model/reports/delta_report_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "plot_model/common/plot_window.h"
#include "plot_view/frame_testing.h"
#include "plot_view/report_tracks.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using testing::drive_north;
using testing::report_session;

const double kDrNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<ReportLap> dr_laps_of(const std::vector<Lap>& laps) {
  std::vector<ReportLap> out;
  for (const Lap& l : laps)
    out.push_back({"main.v3d", "Lap " + std::to_string(l.number), l.start, l.end, {}});
  return out;
}

DeltaReportTable dr_table(const testing::ReportSession& s, std::vector<ReportLap> laps,
                          const DeltaCutting& cutting) {
  const std::vector<const Dataset*> sessions(laps.size(), &s.ds);
  return delta_report_table(laps, sessions, "gps_lat", "gps_lng", cutting);
}

std::vector<std::string> dr_labels(const DeltaReportTable& t) {
  std::vector<std::string> out;
  for (const DeltaRow& r : t.rows) out.push_back(r.label);
  return out;
}

TEST(DeltaReportTable, StepSegmentsAlongTheReference) {
  ScopedLang lang(Lang::En);
  struct Case {
    const char* what;
    double length;
    double step;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {"1010 m: five steps and a last 10 m",
       1010,
       200,
       {"200 m", "400 m", "600 m", "800 m", "1000 m", "fin"}},
      {"1000.5 m: half a metre left makes no segment of its own",
       1000.5,
       200,
       {"200 m", "400 m", "600 m", "800 m", "1000 m"}},
      {"a step below 10 m is taken as 10 m",
       65,
       5,
       {"10 m", "20 m", "30 m", "40 m", "50 m", "60 m", "fin"}},
  };
  for (const Case& c : cases) {
    const auto s = report_session({drive_north(c.length, 10.0)});
    const DeltaReportTable t = dr_table(s, dr_laps_of(s.laps), {SegMode::Step, c.step, {}, {}});
    EXPECT_EQ(dr_labels(t), c.labels) << c.what;
    ASSERT_EQ(t.reference, 0u) << c.what;
    // 10 m/s: each segment takes a tenth of its length, back to back from the lap's start.
    double at = 0.0;
    for (const DeltaRow& r : t.rows) {
      ASSERT_TRUE(r.time_range) << c.what;
      EXPECT_NEAR(r.time_range->first, at / 10.0, 1e-9) << c.what;
      // The last segment reaches the end of the lap, a short tail included.
      const double end =
          &r == &t.rows.back() ? c.length : std::min(at + std::max(c.step, 10.0), c.length);
      EXPECT_NEAR(r.reference_time, (end - at) / 10.0, 1e-9) << c.what << " " << r.label;
      EXPECT_NEAR(r.time_range->second, end / 10.0, 1e-9) << c.what;
      EXPECT_TRUE(r.deltas.empty()) << c.what;
      at = end;
    }
    EXPECT_NEAR(t.total, t.rows.back().time_range->second, 1e-9) << c.what;
    EXPECT_NEAR(t.total, c.length / 10.0, 1e-9) << c.what << ": the total is the lap time";
  }
}

// Laps are cut between fixes (a gate crossing is interpolated): the reference's path still
// runs from the lap's start to its end, so the total is the lap time and not the time
// between the first and last fixes inside the lap.
TEST(DeltaReportTable, TotalIsTheLapTimeWhenTheLapEndsFallBetweenFixes) {
  ScopedLang lang(Lang::En);
  const auto s = report_session({drive_north(1000, 10.0)});  // a fix every 0.1 s
  struct Case {
    SegMode mode;
    double start, end;
  };
  for (const Case c : {Case{SegMode::Step, 0.05, 99.97}, Case{SegMode::Sectors, 0.05, 99.97},
                       Case{SegMode::Step, 10.0, 56.04}, Case{SegMode::Step, 12.33, 80.0}}) {
    const std::vector<ReportLap> laps = {{"main.v3d", "Lap 1", c.start, c.end, {}}};
    const DeltaReportTable t = dr_table(s, laps, {c.mode, 200, {}, {}});
    ASSERT_FALSE(t.rows.empty()) << c.start;
    EXPECT_NEAR(t.total, c.end - c.start, 1e-9) << c.start;
    EXPECT_NEAR(t.rows.front().time_range->first, c.start, 1e-9) << c.start;
    EXPECT_NEAR(t.rows.back().time_range->second, c.end, 1e-9) << c.start;
  }
}

TEST(DeltaReportTable, OtherLapsLossesAndRunningTotals) {
  // Lap 1 at 10 m/s; lap 2 at 8 m/s (25 s per 200 m instead of 20); lap 3 only 500 m long.
  const auto s =
      report_session({drive_north(1000, 10.0), drive_north(1000, 8.0), drive_north(500, 10.0)});
  const DeltaReportTable t = dr_table(s, dr_laps_of(s.laps), {SegMode::Step, 200, {}, {}});
  ASSERT_EQ(t.rows.size(), 5u);
  for (std::size_t i = 0; i < t.rows.size(); ++i) {
    const DeltaRow& r = t.rows[i];
    ASSERT_EQ(r.deltas.size(), 2u);
    EXPECT_NEAR(r.reference_time, 20.0, 1e-9);
    EXPECT_NEAR(r.deltas[0].segment_delta, 5.0, 1e-9) << i;
    EXPECT_NEAR(r.deltas[0].cumulative_delta, 5.0 * static_cast<double>(i + 1), 1e-9) << i;
    // Lap 3's path ends at 500 m: the segment ending at 400 m is its last, more than 1 m
    // beyond its end nothing is measured.
    if (i < 2) {
      EXPECT_NEAR(r.deltas[1].segment_delta, 0.0, 1e-9) << i;
    } else {
      EXPECT_TRUE(std::isnan(r.deltas[1].segment_delta)) << i;
      EXPECT_TRUE(std::isnan(r.deltas[1].cumulative_delta)) << i;
    }
  }
  EXPECT_NEAR(t.total, 100.0, 1e-9);
  // The reference's passage is on the session's own time base.
  const Lap& lap1 = s.laps[0];
  EXPECT_NEAR(t.rows[1].time_range->first, lap1.start + 20.0, 1e-9);
}

TEST(DeltaReportTable, ReferenceIsTheFirstLapWithAPath) {
  const auto s = report_session({drive_north(1000, 10.0), drive_north(1000, 8.0)});
  std::vector<ReportLap> laps = dr_laps_of(s.laps);
  // A lap outside the recorded fixes has no path; it stays among the others with no number.
  laps.insert(laps.begin(), ReportLap{"main.v3d", "empty", 5000, 6000, {}});
  const DeltaReportTable t = dr_table(s, laps, {SegMode::Step, 200, {}, {}});
  ASSERT_EQ(t.reference, 1u);
  ASSERT_EQ(t.rows.size(), 5u);
  for (const DeltaRow& r : t.rows) {
    ASSERT_EQ(r.deltas.size(), 2u);
    EXPECT_TRUE(std::isnan(r.deltas[0].segment_delta));
    EXPECT_TRUE(std::isnan(r.deltas[0].cumulative_delta));
    EXPECT_NEAR(r.deltas[1].segment_delta, 5.0, 1e-9);
  }
  // No lap with a path, or a reference session without the position channels: no rows.
  EXPECT_TRUE(dr_table(s, {laps[0]}, {SegMode::Step, 200, {}, {}}).rows.empty());
  Dataset bare;
  bare.time = s.ds.time;
  const std::vector<const Dataset*> none{&bare};
  EXPECT_TRUE(delta_report_table(std::span(laps).subspan(1, 1), none, "gps_lat", "gps_lng",
                                 {SegMode::Step, 200, {}, {}})
                  .rows.empty());
}

TEST(DeltaReportTable, SectorsBetweenTheSplitLinesTheReferenceCrosses) {
  const auto s = report_session({drive_north(1000, 10.0)});
  const auto laps = dr_laps_of(s.laps);
  struct Case {
    const char* what;
    std::vector<Seg> splits;
    std::vector<std::string> labels;
    std::vector<double> times;
  };
  const Case cases[] = {
      {"no split line: the whole lap", {}, {"S1"}, {100}},
      {"three lines, given out of order",
       {testing::line_across_north(700), testing::line_across_north(300),
        testing::line_across_north(850)},
       {"S1", "S2", "S3", "S4"},
       {30, 40, 15, 15}},
      {"a line the lap does not cross",
       {testing::line_across_north(400), testing::line_across_north(5000)},
       {"S1", "S2"},
       {40, 60}},
  };
  for (const Case& c : cases) {
    const DeltaReportTable t = dr_table(s, laps, {SegMode::Sectors, 200, {}, c.splits});
    EXPECT_EQ(dr_labels(t), c.labels) << c.what;
    ASSERT_EQ(t.rows.size(), c.times.size()) << c.what;
    for (std::size_t i = 0; i < c.times.size(); ++i)
      EXPECT_NEAR(t.rows[i].reference_time, c.times[i], 1e-6) << c.what << " " << i;
  }
}

TEST(DeltaReportTable, CornersEndSegmentsAtTheirExits) {
  using testing::Bend;
  // A left bend, then a right one, then a straight.
  const testing::Circuit c = testing::make_circuit({{200, 90, 40}, {200, -90, 40}}, 300);
  const auto s = report_session({testing::drive_circuit(c)});
  const DeltaReportTable t = dr_table(s, dr_laps_of(s.laps), {SegMode::Corners, 200, {}, {}});
  EXPECT_EQ(dr_labels(t), (std::vector<std::string>{"T1 G", "T2 D", "fin"}));
  ASSERT_EQ(t.rows.size(), 3u);
  // The first segment ends past the first apex, the second past the second.
  EXPECT_GT(t.rows[0].time_range->second - t.rows[0].time_range->first, 0.0);
  EXPECT_NEAR(t.total, c.t.back() - c.t.front(), 0.05);
}

// [SECTION] Cache

struct DrCacheFixture : ::testing::Test {
  testing::ReportSession s = report_session({drive_north(1000, 10.0), drive_north(1000, 8.0)});
  PlotWindow w = new_plot_window(7, "d", {}, YLayoutOverlay{});
  std::vector<ReportLap> laps = dr_laps_of(s.laps);
  std::vector<Seg> split_lines;
  FrameContext ctx = testing::context_of(s.ds);
  DrCacheFixture() {
    w.kind = PlotKind::DeltaReport;
    w.settings.time.seg_mode = SegMode::Step;
  }
  // Marks the cached rows, so that a rebuild shows as the mark gone.
  void mark() { w.view_caches.delta_report->rows[0].label = "mark"; }
  bool rebuilt() {
    ctx.split_lines = split_lines;
    return delta_report_cache(w, ctx, laps, s.ds).rows[0].label != "mark";
  }
};

TEST_F(DrCacheFixture, KeptUntilAKeyFieldOrAnInputChannelChanges) {
  const DeltaReportCache& first = delta_report_cache(w, ctx, laps, s.ds);
  EXPECT_EQ(first.rows.size(), 5u);
  struct Case {
    const char* what;
    std::function<void(DrCacheFixture&)> edit;
    bool rebuilds;
  };
  const Case cases[] = {
      {"nothing", [](DrCacheFixture&) {}, false},
      {"an unrelated setting", [](DrCacheFixture& f) { f.w.settings.hist.hist_bins = 12; }, false},
      {"the step", [](DrCacheFixture& f) { f.w.settings.time.seg_step_m = 250; }, true},
      {"the mode", [](DrCacheFixture& f) { f.w.settings.time.seg_mode = SegMode::Corners; }, true},
      {"a corner setting, in any mode",
       [](DrCacheFixture& f) { f.w.settings.time.corner_cfg->merge_gap_m = 3; }, true},
      {"the split lines, in any mode",
       [](DrCacheFixture& f) { f.split_lines.push_back(testing::line_across_north(300)); }, true},
      {"a lap's end", [](DrCacheFixture& f) { f.laps[1].end -= 1.0; }, true},
      {"a lap's colour", [](DrCacheFixture& f) { f.laps[0].colour.r = 9; }, true},
      {"the latitude's calibration",
       [](DrCacheFixture& f) {
         f.s.ds.channels[0].cal = ChannelCal{1.0, 1e-5, ""};
       },
       true},
      {"the longitude's values in place",
       [](DrCacheFixture& f) {
         for (double& v : f.s.ds.channels[1].values) v += 1e-5;
       },
       true},
      {"the speed's calibration",
       [](DrCacheFixture& f) {
         f.s.ds.channels[2].cal = ChannelCal{2.0, 0.0, ""};
       },
       true},
  };
  for (const Case& c : cases) {
    mark();
    c.edit(*this);
    EXPECT_EQ(rebuilt(), c.rebuilds) << c.what;
  }
  // A step that is not a number never matches: rebuilt every frame, not a stale table.
  w.settings.time.seg_step_m = kDrNaN;
  delta_report_cache(w, ctx, laps, s.ds);
  mark();
  EXPECT_TRUE(rebuilt());
}

TEST_F(DrCacheFixture, ComparedSessionsAreReadForTheirLaps) {
  auto other = report_session({drive_north(1000, 5.0)}, true, "other.v3d");
  const std::vector<ComparedTrace> compared = {
      {.label = "main · 1", .dataset = &s.ds, .start = s.laps[0].start, .end = s.laps[0].end},
      {.label = "other · 1",
       .dataset = &other.ds,
       .start = other.laps[0].start,
       .end = other.laps[0].end}};
  const std::vector<ReportLap> cmp = {
      {"main.v3d", "main · 1", s.laps[0].start, s.laps[0].end, {}},
      {"other.v3d", "other · 1", other.laps[0].start, other.laps[0].end, {}}};
  ctx.compared = compared;
  const DeltaReportCache& c = delta_report_cache(w, ctx, cmp, s.ds);
  ASSERT_EQ(c.rows.size(), 5u);
  EXPECT_NEAR(c.rows[0].deltas[0].segment_delta, 20.0, 1e-9);  // 40 s against 20 s
  // A calibration on the compared session's track rebuilds too.
  w.view_caches.delta_report->rows[0].label = "mark";
  other.ds.channels[0].cal = ChannelCal{1.0000001, 0.0, "deg"};
  EXPECT_NE(delta_report_cache(w, ctx, cmp, s.ds).rows[0].label, "mark");
}

// [SECTION] Cells

TEST(DeltaCellText, SignedMillisecondsAndTheirTone) {
  struct Case {
    double value;
    Lang lang;
    const char* text;
    DeltaTone tone;
  };
  const Case cases[] = {
      {0.0, Lang::En, "+0.000", DeltaTone::Neutral},
      {-0.0, Lang::Fr, "+0,000", DeltaTone::Neutral},
      {-1e-12, Lang::En, "+0.000", DeltaTone::Neutral},
      {0.001, Lang::En, "+0.001", DeltaTone::Neutral},
      {-0.001, Lang::En, "-0.001", DeltaTone::Neutral},
      {0.0015, Lang::En, "+0.002", DeltaTone::Loss},
      {-0.0015, Lang::En, "-0.002", DeltaTone::Gain},
      {-0.123, Lang::Fr, "\u22120,123", DeltaTone::Gain},
      {12.5, Lang::Fr, "+12,500", DeltaTone::Loss},
      {kDrNaN, Lang::En, "\u2014", DeltaTone::Neutral},
      {std::numeric_limits<double>::infinity(), Lang::En, "\u2014", DeltaTone::Neutral},
  };
  for (const Case& c : cases) {
    ScopedLang lang(c.lang);
    const DeltaCellText got = delta_cell_text(c.value);
    EXPECT_EQ(got.text, c.text) << c.value;
    EXPECT_EQ(got.tone, c.tone) << c.value;
  }
  ScopedLang lang(Lang::Fr);
  EXPECT_EQ(delta_seconds_text(20.0), "20,000");
  EXPECT_EQ(delta_seconds_text(kDrNaN), "\u2014");
}

}  // namespace
}  // namespace vexo
