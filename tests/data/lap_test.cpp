#include "data/lap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vexo {
namespace {

TEST(LapLabel, OutInNumbersAndStandingStart) {
  struct Case {
    Lap lap;
    std::size_t count;
    const char* label;
  };
  const Case cases[] = {
      {{1, 0, 1, false}, 5, "OUT"}, {{2, 1, 2, false}, 5, "1"}, {{4, 3, 4, false}, 5, "3"},
      {{5, 4, 5, false}, 5, "IN"},  {{1, 0, 1, true}, 5, "0"},  {{1, 0, 1, false}, 1, "OUT"},
  };
  for (const Case& c : cases) EXPECT_EQ(lap_label(c.lap, c.count), c.label) << c.lap.number;
}

TEST(LapTitle, NumberedLapsReadLapAndTheLabelTheOutAndInLapsTheirLabel) {
  EXPECT_EQ(lap_title({1, 0, 1, false}, 5), "OUT");
  EXPECT_EQ(lap_title({1, 0, 1, true}, 5), "Lap 0");
  EXPECT_EQ(lap_title({3, 0, 1, false}, 5), "Lap 2");
  EXPECT_EQ(lap_title({5, 0, 1, false}, 5), "IN");
}

// Only whole flying laps count: never the out or in lap, nor a lap shorter than the lap
// settings' minimum (read as the cutting reads it: at least 0.2 s).
TEST(LapCounts, OutInAndShortLapsNeverCount) {
  struct Case {
    const char* what;
    Lap lap;
    std::size_t count;
    double min_lap_s;
    bool counts;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {"a middle lap", {2, 10, 50, false}, 5, 5.0, true},
      {"the out lap", {1, 0, 40, false}, 5, 5.0, false},
      {"a standing start", {1, 3, 40, true}, 5, 5.0, false},
      {"the in lap", {5, 120, 160, false}, 5, 5.0, false},
      {"a lap of one of two", {2, 40, 80, false}, 2, 5.0, false},
      {"exactly the minimum", {2, 10, 30, false}, 5, 20.0, true},
      {"under the minimum", {2, 10, 29.9, false}, 5, 20.0, false},
      {"a minimum of 0 acts as 0.2 s", {2, 10, 10.1, false}, 5, 0.0, false},
      {"a minimum that is no number acts as 0.2 s", {2, 10, 10.3, false}, 5, nan, true},
      {"a duration that is no number", {2, 10, nan, false}, 5, 5.0, false},
      {"a negative duration", {2, 10, 4, false}, 5, 5.0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lap_counts(c.lap, c.count, c.min_lap_s), c.counts) << c.what;
  }
}

TEST(LapCounts, FastestCountingLapIsTheFirstShortestOfThoseThatCount) {
  // The sample session: an out lap, flying laps of 40 s, a 3 s remainder of a cut and an
  // in lap of 8.5 s.
  const std::vector<Lap> laps = {{1, 0, 40.044, false},        {2, 40.044, 80.088, false},
                                 {3, 80.088, 120.131, false},  {4, 120.131, 123.131, false},
                                 {5, 123.131, 163.231, false}, {6, 163.231, 171.7, false}};
  EXPECT_EQ(fastest_counting_lap(laps, laps.size(), 20.0), 2u);
  // A joined view holds some laps of the session: they count against the session's list.
  const std::vector<Lap> joined = {laps[1], laps[5]};
  EXPECT_EQ(fastest_counting_lap(joined, laps.size(), 20.0), 0u);
  EXPECT_EQ(fastest_counting_lap(joined, joined.size(), 20.0), std::nullopt);
  EXPECT_EQ(fastest_counting_lap({}, 0, 20.0), std::nullopt);
}

}  // namespace
}  // namespace vexo
