// Session statistics over lap and sector times.

#include "data/session_stats.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexo {
namespace {

// Checks the figures computed from a session's lap times: best lap, mean, median, spread, drift
// and the theoretical best built from sectors. Laps without a positive finite time are ignored,
// and those slower than the threshold, a percentage of the best lap, are left out of the averages.
// This helper reorders the arguments so that a test can leave out the sectors and lap numbers it
// does not need. Figures that cannot be worked out are absent, not zero.
SessionStatistics stats(std::vector<double> laps, double threshold = 107.0,
                        std::vector<std::vector<double>> sectors = {},
                        std::vector<std::uint64_t> numbers = {}) {
  return compute_session_stats(laps, numbers, sectors, threshold);
}

TEST(SessionStats, InvalidLapsIgnoredAndSlowLapsNotKept) {
  const auto st =
      stats({92.4, 0.0, NAN, 90.1, 95.0, 120.0, -3.0, INFINITY}, 107.0, {}, {11, 12, 13, 14, 15});
  ASSERT_TRUE(st.best_lap_s);
  EXPECT_EQ(*st.best_lap_s, 90.1);
  EXPECT_EQ(st.best_lap_number, 14u);
  EXPECT_EQ(st.lap_count, 8u);
  EXPECT_EQ(st.kept_count, 3u);  // 120 is above 96.407
  EXPECT_NEAR(*st.mean_s, 92.5, 1e-12);
  EXPECT_EQ(*st.median_s, 92.4);
  // Sample deviation: the squares are divided by n − 1, here 2 for three kept laps.
  const double sd = std::sqrt(((92.4 - 92.5) * (92.4 - 92.5) + 2.4 * 2.4 + 2.5 * 2.5) / 2.0);
  EXPECT_NEAR(*st.std_dev_s, sd, 1e-9);
  EXPECT_NEAR(*st.cv_pct, sd / 92.5 * 100.0, 1e-9);
  // Points (0, 92.4), (1, 90.1), (2, 95.0): slope = (95.0 − 92.4) / 2.
  EXPECT_NEAR(*st.drift_s_per_lap, 1.3, 1e-9);
  EXPECT_TRUE(st.sector_bests.empty());
  EXPECT_FALSE(st.theoretical_best_s);
}

TEST(SessionStats, ThresholdBelowHundredKeepsOnlyTheBest) {
  // Half of the best lap would be a limit of 45 s, which no lap meets, yet both laps of 90.0 s are
  // kept.
  const auto st = stats({91.0, 90.0, 90.0, 90.5}, 50.0);
  EXPECT_EQ(st.kept_count, 2u);
  EXPECT_EQ(st.best_lap_number, 2u);  // the first of two equal best laps
  EXPECT_EQ(*st.median_s, 90.0);
  EXPECT_EQ(*st.std_dev_s, 0.0);
  // Two laps are enough for a deviation but not for a drift, which the first test gets from three.
  EXPECT_FALSE(st.drift_s_per_lap);  // two kept laps
}

TEST(SessionStats, SingleLapAndNoLap) {
  const auto one = stats({NAN, 88.0});
  EXPECT_EQ(*one.mean_s, 88.0);
  EXPECT_EQ(*one.median_s, 88.0);
  EXPECT_EQ(one.best_lap_number, 2u);
  EXPECT_FALSE(one.std_dev_s || one.cv_pct || one.drift_s_per_lap);

  // Without a valid lap the sector bests stay empty too, even though sector times are given.
  const auto none = stats({0.0, NAN, -1.0}, 107.0, {{30.0, 31.0}});
  EXPECT_FALSE(none.best_lap_s || none.mean_s || none.median_s || none.theoretical_best_s);
  EXPECT_TRUE(none.sector_bests.empty());
  EXPECT_EQ(none.lap_count, 3u);
  EXPECT_EQ(none.kept_count, 0u);
}

TEST(SessionStats, EvenCountMedianAveragesTheMiddlePair) {
  // The limit is 99 s, so all four laps are kept; sorted, the middle two are 91 and 92.
  const auto st = stats({90.0, 93.0, 91.0, 92.0}, 110.0);
  EXPECT_EQ(*st.median_s, 91.5);
}

TEST(SessionStats, SectorBestsAndTheoreticalBest) {
  // Lap numbers given for the first two laps only: the third is numbered 3.
  const auto st = stats({90.0, 91.0, 95.0}, 107.0,
                        {{30.0, 31.0, 29.0}, {29.5, 31.0, 30.5}, {29.5, 30.0}}, {7, 8});
  ASSERT_EQ(st.sector_bests.size(), 3u);
  EXPECT_EQ(st.sector_bests[0], (SectorBest{29.5, 8}));
  // The third lap lacks a sector: its 30.0 s is not a second sector, and stays out.
  EXPECT_EQ(st.sector_bests[1], (SectorBest{31.0, 7}));
  EXPECT_EQ(st.sector_bests[2], (SectorBest{29.0, 7}));
  // 29.5 + 31.0 + 29.0 = 89.5, taken from two different laps, and the best lap of 90.0 is 0.5 s
  // slower.
  EXPECT_DOUBLE_EQ(*st.theoretical_best_s, 89.5);
  EXPECT_DOUBLE_EQ(*st.gap_to_theoretical_s, 0.5);

  // No lap has a usable third sector, so its entry remains without a time and no theoretical best
  // can be summed.
  const auto gap = stats({90.0, 91.0}, 107.0, {{30.0, 31.0, NAN}, {29.5, 31.0, 0.0}, {29.0, 30.0, NAN}});
  ASSERT_EQ(gap.sector_bests.size(), 3u);
  EXPECT_FALSE(gap.sector_bests[2].best_s);
  EXPECT_FALSE(gap.theoretical_best_s || gap.gap_to_theoretical_s);
  EXPECT_EQ(gap.sector_bests[0].lap_no, 3u);  // sectors count every lap, whatever its time

  // One sector per lap would only repeat the lap time, so no sector bests are given.
  EXPECT_TRUE(stats({90.0, 91.0}, 107.0, {{90.0}, {91.0}}).sector_bests.empty());
}

TEST(SessionStats, BestLapBeyondTheNumberListIsNumberedByPosition) {
  const auto st = stats({99.0, 99.0, 99.0, 99.0, 99.0, 80.0}, 107.0, {}, {1, 2, 3});
  EXPECT_EQ(st.best_lap_number, 6u);
}

}  // namespace
}  // namespace vexo
