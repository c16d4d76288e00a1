// The lap report's rows, highlights and cell texts, and its table on a real circuit session
// against the values a numpy script worked out on its own.

#include "plot_model/reports/lap_report_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "analysis/fixture_expected.h"
#include "analysis/laps.h"
#include "data/csv_import.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/reports/lap_stats.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

// Stands for a missing sample or sector time. NaN compares unequal even to itself, so results that
// hold it are checked with isnan or by their text, not with EXPECT_EQ.
constexpr double kLrmNaN = std::numeric_limits<double>::quiet_NaN();

TEST(LapReportRows, TheWindowsLapsElseOneWholeFileRowElseNone) {
  const std::vector<Lap> laps{{1, 0.0, 10.0, true}, {2, 10.0, 21.0, false}};
  const std::vector<double> time{2.0, 3.0, 7.5};
  // Given laps are passed through unchanged, and the time base, which covers only 2.0 to 7.5 here,
  // does not clip them.
  const LapReportRows with_laps = lap_report_rows(laps, time);
  EXPECT_EQ(with_laps.laps, laps);
  EXPECT_FALSE(with_laps.whole_file);

  // Without laps the one row runs from the first sample to the last, here 2.0 to 7.5, and is
  // numbered 1. whole_file is what tells it from a real lap 1.
  const LapReportRows whole = lap_report_rows({}, time);
  ASSERT_EQ(whole.laps.size(), 1u);
  EXPECT_EQ(whole.laps[0], (Lap{1, 2.0, 7.5, false}));
  EXPECT_TRUE(whole.whole_file);

  // A time base that spans no time (empty, one sample, not increasing, NaN) has no row.
  const std::vector<std::vector<double>> flat{{}, {4.0}, {5.0, 5.0}, {6.0, 1.0}, {kLrmNaN, 1.0}};
  for (const std::vector<double>& t : flat) {
    // whole_file must stay false here: it says that a whole-file row was made, not merely that
    // there were no laps.
    const LapReportRows none = lap_report_rows({}, t);
    EXPECT_TRUE(none.laps.empty()) << t.size();
    EXPECT_FALSE(none.whole_file);
  }
}

TEST(LapReportHighlights, BestLapIsTheFirstShortestOfTheLapsThatCount) {
  struct Case {
    const char* what;
    std::vector<Lap> laps;
    // An index into laps, not a lap number; nullopt when no lap counts.
    std::optional<std::size_t> best;
  };
  // The first and last laps are left out whatever their length. In the out lap case both leading
  // laps last 40 s, and since the first of equals wins, index 0 would come back if the out lap
  // counted. The in lap of 8.5 s is over the 5 s minimum, so only its place rules it out. In the
  // five-lap case the 3 s lap at index 2 falls to the minimum, which leaves 39 s at index 3 ahead
  // of 40 s at index 1.
  const std::vector<Case> cases{
      {"no lap", {}, std::nullopt},
      {"a single lap", {{1, 0.0, 50.0, false}}, std::nullopt},
      {"the middle lap",
       {{1, 0.0, 50.0, false}, {2, 50.0, 99.0, false}, {3, 99.0, 160.0, false}},
       1},
      {"a shorter out lap is no best",
       {{1, 0.0, 40.0, false}, {2, 40.0, 80.0, false}, {3, 80.0, 130.0, false}},
       1},
      {"a short in lap is no best",
       {{1, 0.0, 45.0, false}, {2, 45.0, 85.0, false}, {3, 85.0, 93.5, false}},
       1},
      {"a middle lap under the minimum is no best",
       {{1, 0.0, 45.0, false},
        {2, 45.0, 85.0, false},
        {3, 85.0, 88.0, false},
        {4, 88.0, 127.0, false},
        {5, 127.0, 130.0, false}},
       3},
      {"equal laps: the first",
       {{1, 0.0, 45.0, false},
        {2, 45.0, 85.0, false},
        {3, 85.0, 125.0, false},
        {4, 125.0, 130.0, false}},
       1},
      {"only out and in laps", {{1, 0.0, 45.0, false}, {2, 45.0, 50.0, false}}, std::nullopt},
  };
  for (const Case& c : cases) {
    // The count tells which lap is the last one, and 5.0 is the minimum lap time in seconds.
    EXPECT_EQ(best_lap_index(c.laps, c.laps.size(), 5.0), c.best) << c.what;
  }
}

TEST(LapReportHighlights, SectorColumnsAndTheBestOfEachColumn) {
  using Sectors = std::vector<std::vector<double>>;
  // Single durations have no sectors worth a column; the longest list sets the count.
  EXPECT_EQ(sector_column_count(Sectors{}), 0u);
  EXPECT_EQ(sector_column_count(Sectors{{80.0}, {79.0}}), 0u);
  EXPECT_EQ(sector_column_count(Sectors{{20.0, 30.0}, {20.0, 10.0, 20.0}, {}}), 3u);

  // A single lap is an out lap: it sets no best sector.
  const std::vector<Lap> one{{1, 0.0, 50.0, false}};
  // The result has one entry per column even when no lap counts, so it can be indexed by column
  // without a size check.
  EXPECT_EQ(best_sector_per_column(Sectors{{20.0, 30.0}}, 2, one, 1, 5.0),
            (std::vector<std::optional<std::size_t>>{std::nullopt, std::nullopt}));

  // NaN skipped, the first of equal values, a shorter list missing from trailing columns,
  // a column without any finite value has no best; the out and in laps (first and last)
  // and a lap under the minimum lap time take no part, however fast their sectors.
  const std::vector<Lap> laps{{1, 0.0, 5.0, false},     {2, 5.0, 56.0, false},
                              {3, 56.0, 87.0, false},   {4, 87.0, 118.0, false},
                              {5, 118.0, 121.0, false}, {6, 121.0, 123.0, false}};
  // Only indexes 1 to 3 count. Column 0 compares 21, 20 and 20, so index 2 wins as the first of
  // equals; column 1 has NaN, 12 and 11, so index 3; column 2 has 30, nothing and NaN, so index 1.
  // In column 3 the only finite value belongs to the in lap, so there is no best.
  const Sectors sectors{{1.0, 1.0},      {21.0, kLrmNaN, 30.0},
                        {20.0, 12.0},    {20.0, 11.0, kLrmNaN, kLrmNaN},
                        {1.0, 1.0, 1.0}, {1.0, 1.0, 1.0, 1.0}};
  // The width comes from the in lap's four sectors: a lap that cannot hold a best still adds
  // columns.
  const std::size_t n = sector_column_count(sectors);
  ASSERT_EQ(n, 4u);
  EXPECT_EQ(best_sector_per_column(sectors, n, laps, laps.size(), 5.0),
            (std::vector<std::optional<std::size_t>>{2, 3, 1, std::nullopt}));
}

TEST(LapReportTexts, NumbersFollowTheLanguageAndMissingValuesShowADash) {
  ScopedLang lang(Lang::Fr);
  // Index 1 is a NaN and index 2 lies past the end; both must give the dash, so a row with fewer
  // sectors than the table has columns needs no special case.
  const std::vector<double> durations{31.456, kLrmNaN};
  EXPECT_EQ(lap_seconds_text(12.345), "12,345");
  // French text takes the U+2212 minus sign as well as the decimal comma, while English keeps the
  // ASCII hyphen.
  EXPECT_EQ(lap_seconds_text(-0.5), "\u22120,500");
  EXPECT_EQ(lap_stat_text(-3.25), "\u22123,250");
  // Sector cells round to two decimals, 31.456 to 31,46, where lap times and statistics keep
  // three.
  EXPECT_EQ(sector_cell_text(durations, 0), "31,46");
  // The out lap takes no number, so lap 1234 shows as 1233, without a thousands separator. The
  // count of 2000 keeps it from being the last lap, which would show as IN.
  EXPECT_EQ(lap_number_text({1234, 0.0, 1.0, false}, 2000, false), "1233");
  lang.set(Lang::En);
  EXPECT_EQ(lap_seconds_text(12.345), "12.345");
  EXPECT_EQ(lap_stat_text(-3.25), "-3.250");
  EXPECT_EQ(sector_cell_text(durations, 0), "31.46");
  for (const double missing : {kLrmNaN, std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(lap_stat_text(missing), "—");
  }
  EXPECT_EQ(sector_cell_text(durations, 1), "—");
  EXPECT_EQ(sector_cell_text(durations, 2), "—");
  // The row names its lap as every other view does.
  EXPECT_EQ(lap_number_text({1, 0.0, 1.0, false}, 1, true), "Run");
  EXPECT_EQ(lap_number_text({1, 0.0, 1.0, false}, 5, false), "OUT");
  EXPECT_EQ(lap_number_text({2, 0.0, 1.0, false}, 5, false), "1");
  EXPECT_EQ(lap_number_text({5, 0.0, 1.0, false}, 5, false), "IN");
  // With the lap's last field set, lap 1 shows its shifted number, 1 - 1 = 0, instead of OUT.
  EXPECT_EQ(lap_number_text({1, 0.0, 1.0, true}, 5, false), "0");
  // The index counts from 0 and the title from 1.
  EXPECT_EQ(sector_title(0), "S1");
  EXPECT_EQ(sector_title(11), "S12");
}

TEST(LapReportTexts, StatisticColoursAreTheCurveColourScaledAndRounded) {
  // Alpha is scaled like the colour channels. 255 * 0.85 = 216.75 gives 217 and 10 * 0.85 = 8.5
  // gives 9, where cutting off the fraction would give 216 and 8.
  EXPECT_EQ(scaled_curve_colour({255, 10, 0, 255}, 0.85), (CurveColor{217, 9, 0, 217}));
  EXPECT_EQ(scaled_curve_colour({100, 20, 3, 40}, 0.85), (CurveColor{85, 17, 3, 34}));
}

TEST(LapReportStatistics, LongCurvesGiveTheSameRecordsAsOneLapAtATime) {
  // Past a few hundred thousand samples the records are worked out on several threads.
  const std::size_t n = 600'000;
  Dataset ds;
  ds.time.resize(n);
  Samples wave(n), gaps(n);
  for (std::size_t i = 0; i < n; ++i) {
    ds.time[i] = static_cast<double>(i) * 0.001;
    wave[i] = std::sin(static_cast<double>(i) * 1e-4) * 40.0 + static_cast<double>(i % 13);
    // Every fifth sample is missing, so the counts and means of this curve depend on NaN being
    // skipped in the same way on both paths.
    gaps[i] = i % 5 == 0 ? kLrmNaN : static_cast<double>(i % 977);
  }
  ds.channels.push_back(Channel{.name = "wave", .values = wave});
  ds.channels.push_back(Channel{.name = "gaps", .values = gaps});
  PlotWindow w = new_plot_window(1, "report", {}, YLayoutSharedAuto{});
  w.curves.push_back(new_plot_curve(0, {}, ds));
  w.curves.push_back(new_plot_curve(1, {}, ds));
  w.curves.push_back(new_plot_curve(7, {}, ds));  // no such channel
  // The data ends at 599.999 s, so the fourth lap holds no sample and covers the empty record.
  const std::vector<Lap> laps{{1, 0.0, 123.4, false},
                              {2, 123.4, 350.0, false},
                              {3, 350.0, 599.999, false},
                              {4, 700.0, 800.0, false}};
  const LapStatsTable table = collect_lap_curve_stats(w, ds, laps);
  // The curve without a channel keeps its place in the table, so table[c] still belongs to
  // w.curves[c].
  ASSERT_EQ(table.size(), 3u);
  for (std::size_t c = 0; c < 3; ++c) {
    ASSERT_EQ(table[c].size(), laps.size());
    const CurveSeries s = curve_series(w.curves[c], ds);
    for (std::size_t l = 0; l < laps.size(); ++l) {
      SCOPED_TRACE(::testing::Message() << c << " " << l);
      // The same lap worked out alone is the reference. The checks below are exact, the mean
      // included, so splitting one lap's sum between threads could fail them through rounding
      // alone.
      const LapCurveStats want = lap_curve_stats(s.times, s.values, laps[l].start, laps[l].end);
      EXPECT_EQ(table[c][l].count, want.count);
      if (want.count == 0) {
        EXPECT_TRUE(std::isnan(table[c][l].mean));
        continue;
      }
      EXPECT_EQ(table[c][l].min, want.min);
      EXPECT_EQ(table[c][l].max, want.max);
      EXPECT_EQ(table[c][l].mean, want.mean);
    }
  }
  // A fixed count, so that the test does not rest only on two results agreeing. At one sample per
  // millisecond, 0 to 123.4 s takes indexes 0 to 123400, the sample on the lap's end included.
  EXPECT_EQ(table[0][0].count, 123'401u);
}

// [SECTION] A real circuit session

const std::filesystem::path kLrmRealdataDir = VEXO_FIXTURES_DIR "/lap_report_realdata";

// The laps the file's lap_number column cuts: from the first sample to each change, the last
// one to the last sample.
std::vector<Lap> lrm_file_laps(const Dataset& ds) {
  // The file must have this column and at least one sample: neither the lookup nor front() is
  // checked here.
  const std::size_t col = *find_channel_exact(ds, "lap_number");
  std::vector<double> bounds{ds.time.front()};
  const Samples& v = ds.channels[col].values;
  for (std::size_t i = 1; i < v.size(); ++i) {
    // The sample where the number changes ends one lap and starts the next, so laps meet without a
    // gap. Numbers 1, 1, 2, 2 at 0, 1, 2 and 3 s give the bounds 0, 2 and 3.
    if (v[i] != v[i - 1]) bounds.push_back(ds.time[i]);
  }
  bounds.push_back(ds.time.back());
  return laps_from_boundaries(bounds);
}

TEST(LapReportOnARealTrack, LapsStatisticsSectorsAndHighlightsMatchNumpy) {
  if (!std::filesystem::exists(kLrmRealdataDir / "expected.txt")) {
    GTEST_SKIP() << "no real sample session (" << VEXO_REALDATA_DIR << ")";
  }
  auto expected = testing::read_key_values(kLrmRealdataDir / "expected.txt");
  auto ds = import_csv(kLrmRealdataDir / "track.csv");
  // Stops the test here on a failed import, since everything below dereferences ds.
  ASSERT_TRUE(ds.ok()) << ds.error();
  ASSERT_EQ(ds->time.size(), static_cast<std::size_t>(expected["rows"][0]));

  const std::vector<Lap> laps = lrm_file_laps(*ds);
  const std::size_t count = static_cast<std::size_t>(expected["lap_count"][0]);
  ASSERT_EQ(laps.size(), count);
  const std::vector<double>& bounds = expected["lap_bounds"];
  for (std::size_t i = 0; i < count; ++i) {
    // The bounds are stored flat, a start and an end per lap: lap 1 reads entries 2 and 3.
    EXPECT_NEAR(laps[i].start, bounds[2 * i], 1e-9) << i;
    EXPECT_NEAR(laps[i].end, bounds[2 * i + 1], 1e-9) << i;
  }
  const LapReportRows rows = lap_report_rows(laps, ds->time);
  EXPECT_FALSE(rows.whole_file);

  // The statistics as the report reads them: through the window's cache.
  PlotWindow w = new_plot_window(1, "report", {}, YLayoutSharedAuto{});
  w.kind = PlotKind::LapReport;
  w.curves.push_back(
      new_plot_curve(*find_channel_exact(*ds, "gps_speed_kmh"), {200, 40, 40, 255}, *ds));
  const LapStatsTable stats = lap_stats_cache(w, *ds, rows.laps);
  ASSERT_EQ(stats.size(), 1u);
  ASSERT_EQ(stats[0].size(), count);
  for (std::size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    // The order is minimum, maximum, mean, count. The extremes are sample values and must match
    // exactly; the mean gathers rounding that depends on how the sum is done, so it gets a
    // relative tolerance.
    const std::vector<double>& want = expected["speed_stats_" + std::to_string(i)];
    EXPECT_EQ(stats[0][i].min, want[0]);
    EXPECT_EQ(stats[0][i].max, want[1]);
    EXPECT_NEAR(stats[0][i].mean, want[2], 1e-9 * std::abs(want[2]));
    EXPECT_EQ(stats[0][i].count, static_cast<std::size_t>(want[3]));
  }

  std::vector<Seg> splits;
  for (const char* key : {"split_0", "split_1"}) {
    const std::vector<double>& s = expected[key];
    // Each split line is four numbers, the two coordinates of one end and then those of the other.
    splits.push_back(Seg{{s[0], s[1]}, {s[2], s[3]}});
  }
  const std::vector<std::vector<double>> sectors =
      compute_lap_sectors(*ds, laps, splits, "gps_lat", "gps_lng");
  ASSERT_EQ(sectors.size(), count);
  for (std::size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    const std::vector<double>& want = expected["sectors_" + std::to_string(i)];
    ASSERT_EQ(sectors[i].size(), want.size());
    for (std::size_t s = 0; s < want.size(); ++s) EXPECT_NEAR(sectors[i][s], want[s], 1e-6);
  }

  const std::vector<double>& best_lap = expected["best_lap"];
  // A negative index in the expected values means no best lap. It is tested before the cast,
  // because converting a negative double to an unsigned type is undefined.
  EXPECT_EQ(best_lap_index(rows.laps, count, 5.0),
            best_lap[0] < 0 ? std::nullopt : std::optional(static_cast<std::size_t>(best_lap[0])));
  const std::size_t columns = sector_column_count(sectors);
  const std::vector<double>& best_sector = expected["best_sector"];
  // Must hold before the loop below, which reads best_sector once per column.
  ASSERT_EQ(columns, best_sector.size());
  const std::vector<std::optional<std::size_t>> best =
      best_sector_per_column(sectors, columns, rows.laps, count, 5.0);
  for (std::size_t c = 0; c < columns; ++c) {
    EXPECT_EQ(best[c], best_sector[c] < 0 ? std::nullopt
                                          : std::optional(static_cast<std::size_t>(best_sector[c])))
        << c;
  }
}

}  // namespace
}  // namespace vexo
