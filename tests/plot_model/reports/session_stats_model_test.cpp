// The session summary's rows: lap-time texts, the pseudo-lap of a session without laps, the
// kept-lap figures against numpy, the sector and speed rows, and a cache that recomputes
// only what a changed input touches.

#include "plot_model/reports/session_stats_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/corners.h"
#include "analysis/series_testing.h"
#include "plot_view/plot_testing.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using testing::session_of;

constexpr double kSsNaN = std::numeric_limits<double>::quiet_NaN();
const std::string kSsDir = VEXO_FIXTURES_DIR "/table_numpy/";

// Flying laps end to end from time 0: laps 2 … of a session that has an out lap before them
// and an in lap after them, so that each of them counts and reads "Lap 1", "Lap 2" …
std::vector<Lap> ss_laps(const std::vector<double>& durations) {
  std::vector<Lap> laps;
  double t = 0.0;
  for (std::size_t i = 0; i < durations.size(); ++i) {
    laps.push_back(Lap{i + 2, t, t + durations[i], false});
    t += durations[i];
  }
  return laps;
}

SessionStatsSheet ss_sheet(const Dataset& ds, const std::vector<Lap>& laps,
                           const std::vector<std::vector<double>>& sectors = {},
                           double keep_pct = 107.0) {
  SessionStatsCache cache;
  const std::size_t lap_count = laps.empty() ? 0 : laps.back().number + 1;
  return session_stats_cached(cache, ds, laps, lap_count, 5.0, sectors, keep_pct);
}

const SessionStatsRow& ss_row(const std::vector<SessionStatsRow>& rows, std::string_view label) {
  for (const SessionStatsRow& r : rows) {
    if (r.label == label) return r;
  }
  static const SessionStatsRow kMissing{"(missing)", "(missing)", false, ""};
  ADD_FAILURE() << "no row " << label;
  return kMissing;
}

TEST(SessionStatsLaps, WindowLapsElseOneLapOverTheTimeBase) {
  const std::vector<Lap> laps = ss_laps({10.0, 12.0});
  EXPECT_EQ(session_stats_laps(laps, {}), laps);
  // The pseudo-lap of a session without laps counts: it is the best, as "Lap 1".
  const std::vector<double> time = {2.0, 3.0, 9.5};
  EXPECT_EQ(session_stats_laps({}, time), (std::vector<Lap>{Lap{1, 2.0, 9.5, false}}));
  EXPECT_FALSE(session_stats_laps({}, std::vector<double>{}));
  EXPECT_FALSE(session_stats_laps({}, std::vector<double>{4.0, 4.0}));

  const Dataset empty;
  EXPECT_TRUE(ss_sheet(empty, {}).no_data);
  ScopedLang lang(Lang::Fr);
  const Dataset ds = session_of(101, 0.5, {{"x", testing::ramp(101)}});
  const SessionStatsSheet sheet = ss_sheet(ds, {});
  ASSERT_FALSE(sheet.no_data);
  EXPECT_EQ(sheet.kept_text, "1 / 1 tours");
  EXPECT_EQ(ss_row(sheet.rows, "Meilleur tour").value, "50,000   (Lap 1)");
  EXPECT_EQ(ss_row(sheet.rows, "Régularité (écart-type)").value, "—");
  EXPECT_EQ(ss_row(sheet.rows, "Dérive des chronos").value, "—");
  EXPECT_FALSE(sheet.has_speed);
}

TEST(SessionStatsLaps, KeptLapFiguresMatchNumpy) {
  ScopedLang lang(Lang::En);
  std::ifstream list(kSsDir + "stats_cases.txt");
  ASSERT_TRUE(list) << "fixtures missing in " << kSsDir;
  const Dataset ds;
  int cases = 0;
  for (std::string line; std::getline(list, line);) {
    if (line.empty()) continue;
    std::istringstream fields(line);
    std::string name;
    double keep = 0.0;
    fields >> name >> keep;
    const std::vector<double> durations = testing::read_f64(kSsDir + name + "_laps.f64");
    std::ifstream expect(kSsDir + name + "_expect.txt");
    std::vector<std::string> want;
    for (std::string w; std::getline(expect, w);) want.push_back(w == "-" ? "—" : w);
    ASSERT_EQ(want.size(), 5u) << name;

    const SessionStatsSheet sheet = ss_sheet(ds, ss_laps(durations), {}, keep);
    EXPECT_EQ(ss_row(sheet.rows, "Median of kept laps").value, want[0]) << name;
    EXPECT_EQ(ss_row(sheet.rows, "Mean of kept laps").value, want[1]) << name;
    EXPECT_EQ(ss_row(sheet.rows, "Consistency (std dev)").value, want[2]) << name;
    EXPECT_EQ(ss_row(sheet.rows, "Lap time drift").value, want[3]) << name;
    EXPECT_EQ(sheet.kept_text, want[4]) << name;
    ++cases;
  }
  EXPECT_EQ(cases, 6);
}

TEST(SessionStatsLaps, RowsInBothLanguages) {
  ScopedLang lang(Lang::Fr);
  const Dataset ds;
  const std::vector<Lap> laps = ss_laps({90.0, 91.0, 95.0, 130.0});
  // Sectors: lap 2 holds the best first sector, lap 1 the best second and third.
  const std::vector<std::vector<double>> sectors = {
      {30.0, 29.5, 30.5}, {29.8, 30.2, 30.8}, {31.0, 32.0, 32.0}, {40.0, 45.0, 45.0}};
  SessionStatsSheet sheet = ss_sheet(ds, laps, sectors);
  EXPECT_EQ(sheet.kept_text, "3 / 4 tours");
  const SessionStatsRow& best = ss_row(sheet.rows, "Meilleur tour");
  EXPECT_EQ(best.value, "1:30,000   (Lap 1)");
  EXPECT_TRUE(best.highlight);
  const SessionStatsRow& theo = ss_row(sheet.rows, "Meilleur théorique");
  EXPECT_EQ(theo.value, "1:29,800   (\u22120,200 s)");  // 29.8 + 29.5 + 30.5
  EXPECT_TRUE(theo.highlight);
  EXPECT_NE(theo.hover.find("Nécessite des lignes de split."), std::string::npos);
  EXPECT_EQ(ss_row(sheet.rows, "Médiane des tours retenus").value, "1:31,000");
  EXPECT_FALSE(ss_row(sheet.rows, "Médiane des tours retenus").highlight);
  EXPECT_EQ(ss_row(sheet.rows, "Dérive des chronos").value, "+2,500 s / tour");
  ASSERT_EQ(sheet.sector_rows.size(), 3u);
  EXPECT_EQ(sheet.sector_rows[0].label, "S1");
  EXPECT_EQ(sheet.sector_rows[0].value, "29,800 s   (Lap 2)");
  EXPECT_EQ(sheet.sector_rows[1].value, "29,500 s   (Lap 1)");

  // Raising the threshold to 150 % keeps the 130 s lap.
  EXPECT_EQ(ss_sheet(ds, laps, sectors, 150.0).kept_text, "4 / 4 tours");

  // A falling lap time drifts below zero, written with U+2212 in French.
  sheet = ss_sheet(ds, ss_laps({95.0, 94.0, 93.0}));
  EXPECT_EQ(ss_row(sheet.rows, "Dérive des chronos").value, "\u22121,000 s / tour");
  lang.set(Lang::En);
  sheet = ss_sheet(ds, ss_laps({95.0, 94.0, 93.0}));
  EXPECT_EQ(ss_row(sheet.rows, "Lap time drift").value, "-1.000 s / lap");
  EXPECT_EQ(ss_row(sheet.rows, "Best lap").value, "1:33.000   (Lap 3)");
  EXPECT_EQ(ss_row(sheet.rows, "Consistency (std dev)").value, "1.000 s   (1.06 %)");
  EXPECT_EQ(sheet.kept_text, "3 / 3 laps");
}

TEST(SessionStatsLaps, SectorSectionsAndTheTheoreticalBest) {
  ScopedLang lang(Lang::En);
  const Dataset ds;
  const std::vector<Lap> laps = ss_laps({90.0, 91.0});
  // One sector only: no section, no theoretical best.
  SessionStatsSheet sheet = ss_sheet(ds, laps, {{90.0}, {91.0}});
  EXPECT_TRUE(sheet.sector_rows.empty());
  EXPECT_EQ(ss_row(sheet.rows, "Theoretical best").value, "—");
  EXPECT_FALSE(ss_row(sheet.rows, "Theoretical best").highlight);
  // A sector that no lap completed.
  sheet = ss_sheet(ds, laps, {{45.0, 45.0, kSsNaN}, {45.5, 45.5, kSsNaN}});
  ASSERT_EQ(sheet.sector_rows.size(), 3u);
  EXPECT_EQ(sheet.sector_rows[2].value, "—");
  EXPECT_EQ(ss_row(sheet.rows, "Theoretical best").value, "—");
  // A lap short of a split line does not lend its sectors to the theoretical best.
  sheet = ss_sheet(ds, laps, {{45.0, 45.0}, {20.0}});
  EXPECT_EQ(ss_row(sheet.rows, "Theoretical best").value, "1:30.000   (\u22120.000 s)");
}

// The sample session's laps: an out lap, three flying laps of 40 s and an in lap of 8.5 s,
// and, after a cut, a 3 s remainder between two flying laps. Only flying laps may be the
// best, be kept for the averages or set a best sector.
TEST(SessionStatsLaps, OutInAndShortLapsTakePartInNoFigure) {
  ScopedLang lang(Lang::En);
  const Dataset ds;
  std::vector<Lap> laps;
  double t = 0.0;
  for (const double d : {40.044, 40.044, 40.043, 3.0, 40.043, 8.525}) {
    laps.push_back(Lap{laps.size() + 1, t, t + d, false});
    t += d;
  }
  // The in lap holds the fastest sectors, the short lap too; the out lap the slowest.
  const std::vector<std::vector<double>> sectors = {{15.0, 25.044}, {20.0, 20.044}, {20.1, 19.943},
                                                    {1.0, 2.0},     {20.0, 20.043}, {4.0, 4.525}};
  SessionStatsCache cache;
  const SessionStatsSheet& sheet =
      session_stats_cached(cache, ds, laps, laps.size(), 20.0, sectors, 107.0);
  EXPECT_EQ(ss_row(sheet.rows, "Best lap").value, "40.043   (Lap 2)");
  EXPECT_EQ(sheet.kept_text, "3 / 6 laps");
  EXPECT_EQ(ss_row(sheet.rows, "Median of kept laps").value, "40.043");
  ASSERT_EQ(sheet.sector_rows.size(), 2u);
  EXPECT_EQ(sheet.sector_rows[0].value, "20.000 s   (Lap 1)");
  EXPECT_EQ(sheet.sector_rows[1].value, "19.943 s   (Lap 2)");
  EXPECT_EQ(ss_row(sheet.rows, "Theoretical best").value, "39.943   (−0.100 s)");

  // A window of the in lap alone: nothing counts, there is no best.
  SessionStatsCache alone;
  const SessionStatsSheet& in_lap =
      session_stats_cached(alone, ds, std::span(laps).last(1), laps.size(), 20.0, {}, 107.0);
  EXPECT_EQ(ss_row(in_lap.rows, "Best lap").value, "—");
  EXPECT_EQ(in_lap.kept_text, "0 / 1 laps");
}

// Lap 1 (0 … 10 s) runs north at 10 m/s, lap 2 (10 … 30 s) at 5 m/s; the speed channel is
// `fused_speed` in m/s with a peak of 20 m/s at 25 s.
Dataset ss_speed_session() {
  const std::size_t n = 301;
  std::vector<double> lat(n), lng(n, 172.0), speed(n);
  double north = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) * 0.1;
    lat[i] = -38.0 + north / 111320.0;
    north += t < 10.0 ? 1.0 : 0.5;
    speed[i] = t < 10.0 ? 10.0 : 5.0;
  }
  speed[250] = 20.0;
  speed[251] = kSsNaN;
  return session_of(n, 0.1, {{"gps_lat", lat}, {"gps_lng", lng}, {"fused_speed", speed}});
}

TEST(SessionStatsSpeed, TopSpeedAndBestLapAverage) {
  const std::vector<double> t = {0, 1, 2, 3, 4, 5};
  const std::vector<double> v = {9, 5, kSsNaN, 7, 7, 8};
  // Lap bounds are inclusive; the first lap to reach the top keeps it.
  EXPECT_EQ(laps_top_speed(t, v, std::vector<Lap>{{1, 1.0, 3.0, false}, {2, 3.0, 4.5, false}}),
            (TopSpeed{7.0, 1}));
  EXPECT_EQ(laps_top_speed(t, v, std::vector<Lap>{{1, 1.5, 2.5, false}}), std::nullopt);
  EXPECT_EQ(laps_top_speed(t, v, std::vector<Lap>{{4, -9.0, 0.0, false}}), (TopSpeed{9.0, 4}));

  ScopedLang lang(Lang::En);
  const Dataset ds = ss_speed_session();
  const std::vector<Lap> laps = {{2, 0.0, 10.0, false}, {3, 10.0, 30.0, false}};
  const SessionStatsSheet sheet = ss_sheet(ds, laps);
  ASSERT_TRUE(sheet.has_speed);
  EXPECT_EQ(ss_row(sheet.speed_rows, "Top speed").value, "72.0 km/h   (Lap 2)");
  // The best lap covers 100 m (fixes every 0.1 s from 0 to 10 s) in 10 s.
  EXPECT_EQ(ss_row(sheet.speed_rows, "Best lap average").value, "36.0 km/h   (100 m)");

  // The lap's path is the one the whole session gives, also with the longitude resampled
  // from a time base of its own.
  Dataset own_base = ds;
  own_base.channels[1].time = Samples(own_base.time.size());
  for (std::size_t i = 0; i < own_base.time.size(); ++i)
    own_base.channels[1].time.edit()[i] = own_base.time[i] + 0.05;
  own_base.channels[1].values[120] = 172.00001;  // a bend the path must go through
  for (const Dataset* session : {&ds, static_cast<const Dataset*>(&own_base)}) {
    const auto whole = build_lap_path(*session, 10.0, 30.0, "gps_lat", "gps_lng");
    const auto average = best_lap_average(*session, Lap{2, 10.0, 30.0, false});
    ASSERT_TRUE(whole && average);
    EXPECT_EQ(average->distance_m, whole->s.back());
  }

  // Without a position pair the average cannot be computed.
  Dataset no_gps = ds;
  no_gps.channels[0].name = "other";
  EXPECT_EQ(ss_row(ss_sheet(no_gps, laps).speed_rows, "Best lap average").value, "—");
  // Without a speed channel there is no speed section.
  Dataset no_speed = ds;
  no_speed.channels[2].name = "rpm";
  EXPECT_FALSE(ss_sheet(no_speed, laps).has_speed);
}

// The speed rows read the channel in place; it must be the one, and the values, that the
// session's speed series gives.
TEST(SessionStatsSpeed, TheSourceIsTheSpeedSeriesChannel) {
  const auto with = [](std::vector<std::pair<std::string, std::vector<double>>> channels) {
    return session_of(4, 1.0, std::move(channels));
  };
  std::vector<Dataset> cases = {
      with({{"rpm", {1, 2, 3, 4}}, {"fused_speed", {1, 2, 3, 4}}}),
      with({{"Speed", {9, 9, 9, 9}}, {"gps:speed", {1, 2, 3, 4}}}),
      with({{"gps_speed_kmh", {1, 2, 3}}, {"speed", {5, 6, 7, 8}}}),  // a short first choice
      with({{"fus_speed_kmh", {1, 2, 3, 4}}, {"gps_speed_kmh", {4, 3, 2, 1}}}),
      with({{"rpm", {1, 2, 3, 4}}}),
      session_of(1, 1.0, {{"speed", {3}}}),
  };
  cases[1].channels[0].cal = ChannelCal{2.0, 1.0, "km/h"};
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Dataset& ds = cases[k];
    const auto series = speed_series_kmh(ds);
    const auto source = speed_source(ds);
    ASSERT_EQ(series.has_value(), source.has_value()) << k;
    if (!series) continue;
    const Channel& ch = ds.channels[source->channel];
    ASSERT_EQ(series->kmh.size(), ch.values.size()) << k;
    for (std::size_t i = 0; i < ch.values.size(); ++i)
      EXPECT_EQ(series->kmh[i], shown_value(ch, ch.values[i]) * source->factor) << k;
  }
}

TEST(SessionStatsCacheTest, RecomputesOnlyWhatChanged) {
  ScopedLang lang(Lang::En);
  Dataset ds = ss_speed_session();
  std::vector<Lap> laps = {{2, 0.0, 10.0, false}, {3, 10.0, 30.0, false}};
  SessionStatsCache cache;
  const auto frame = [&](double keep) {
    return session_stats_cached(cache, ds, laps, 4, 5.0, {}, keep);
  };
  frame(107.0);
  frame(107.0);
  EXPECT_EQ(cache.speed_computations, 1u);
  EXPECT_EQ(cache.sheet_computations, 1u);

  // The threshold redoes the figures of the laps, not the speed scan.
  frame(150.0);
  EXPECT_EQ(cache.speed_computations, 1u);
  EXPECT_EQ(cache.sheet_computations, 2u);
  lang.set(Lang::Fr);
  EXPECT_EQ(ss_row(frame(150.0).speed_rows, "Vitesse maximale").value, "72,0 km/h   (Lap 2)");
  EXPECT_EQ(cache.speed_computations, 1u);

  // A calibration of the speed channel shows at once.
  ds.channels[2].cal = ChannelCal{2.0, 0.0, "m/s"};
  EXPECT_EQ(ss_row(frame(150.0).speed_rows, "Vitesse maximale").value, "144,0 km/h   (Lap 2)");
  EXPECT_EQ(cache.speed_computations, 2u);
  // So do new values of the position channels and new laps.
  ds.channels[0].values = Samples(ds.channels[0].values);
  frame(150.0);
  EXPECT_EQ(cache.speed_computations, 3u);
  laps[1].end = 29.0;
  frame(150.0);
  EXPECT_EQ(cache.speed_computations, 4u);
  EXPECT_EQ(cache.sheet_computations, 6u);
}

}  // namespace
}  // namespace vexo
