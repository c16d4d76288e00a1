/*
 * Sends five laps and their sector times through the searches for the best sectors and the fastest
 * lap, then hands both results to format_lap_summary. The text, tones and marks it returns are
 * checked for a slower lap, the reference, the out lap and the in lap, and once more with no
 * reference.
 */
#include "session/laps/lap_summary.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <vector>

#include "data/lap.h"

namespace vexo {
namespace {

std::vector<Lap> summary_laps_of(std::initializer_list<double> durations) {
  std::vector<Lap> laps;
  double t = 0;
  for (double d : durations) {
    laps.push_back(Lap{laps.size() + 1, t, t + d, false});
    t += d;
  }
  return laps;
}

TEST(LapSummary, DeltasTonesAndBest) {
  const auto laps = summary_laps_of({80.0, 62.0, 61.7, 62.3, 70.0});
  const std::vector<std::vector<double>> sectors = {
      {}, {20.0, 42.0}, {20.5, 41.2}, {19.9, 42.4}, {}};
  const auto best = best_sector_times(laps, sectors, 2, 5.0);
  const auto fastest = fastest_counting_lap(laps, laps.size(), 5.0);
  EXPECT_EQ(fastest, 2u);
  EXPECT_EQ(best, (std::vector<double>{19.9, 41.2}));
  // Lap index 3 is 0.3 s slower than the reference (index 2).
  const LapSummary slower =
      format_lap_summary(3, laps, sectors, {}, 2, fastest, best, 5.0, false, false);
  // 62.3 − 61.7, with the comma because the last argument asks for French.
  EXPECT_EQ(slower.delta, "+0,60");
  EXPECT_EQ(slower.delta_tone, 2);
  EXPECT_TRUE(slower.timed);
  ASSERT_EQ(slower.sectors.size(), 2u);
  // 19.9 beats the reference's 20.5 and is the session's best, while 42.4 loses to 41.2, so a
  // slower lap can hold a faster sector.
  EXPECT_TRUE(slower.sectors[0].best);
  EXPECT_EQ(slower.sectors[0].tone, 1);
  EXPECT_EQ(slower.sectors[1].tone, 2);
  const LapSummary ref =
      format_lap_summary(2, laps, sectors, {}, 2, fastest, best, 5.0, false, true);
  // An absent difference marks the reference itself; the dash further down means there is nothing
  // to measure against.
  EXPECT_FALSE(ref.delta);
  EXPECT_TRUE(ref.best);
  const LapSummary out =
      format_lap_summary(0, laps, sectors, {}, 2, fastest, best, 5.0, false, true);
  EXPECT_EQ(out.label, "OUT");
  EXPECT_FALSE(out.timed);
  // Not taken from the times: the out lap gets 1 and the in lap 2, though both are slower than the
  // reference.
  EXPECT_EQ(out.delta_tone, 1);
  const LapSummary in =
      format_lap_summary(4, laps, sectors, {}, 2, fastest, best, 5.0, false, true);
  EXPECT_EQ(in.label, "IN");
  EXPECT_EQ(in.delta_tone, 2);

  // Without a lap to measure against, a complete lap shows no difference and no lap is the
  // reference.
  const LapSummary alone =
      format_lap_summary(2, laps, sectors, {}, std::nullopt, fastest, best, 5.0, false, true);
  EXPECT_EQ(alone.delta, "—");
  EXPECT_EQ(alone.delta_tone, 0);
}

}  // namespace
}  // namespace vexo
