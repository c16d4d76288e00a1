/*
 * Runs one small series through per_lap_relative_series, with two laps that share a boundary and
 * samples before and after them.
 */
#include "session/shell/shell_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/lap.h"

namespace vexo {
namespace {

TEST(ShellHelpers, PerLapRelativeSeriesRestartsAtEachLapAndLeavesNaNOutside) {
  const std::vector<double> t = {0, 1, 2, 3, 4, 5, 6};
  const std::vector<double> v = {0, 10, 20, 30, 40, 50, 60};
  const std::vector<Lap> laps = {Lap{1, 1.0, 3.0, false}, Lap{2, 3.0, 5.0, false}};
  const auto [times, rel] = per_lap_relative_series(t, v, laps);
  ASSERT_EQ(rel.size(), 7u);
  EXPECT_TRUE(std::isnan(rel[0]));
  EXPECT_DOUBLE_EQ(rel[1], 0.0);
  EXPECT_DOUBLE_EQ(rel[2], 10.0);
  EXPECT_DOUBLE_EQ(rel[3], 0.0);  // inside both laps: the later lap wins
  // Lap 2 starts at t = 3 with value 30, so t = 5 gives 50 − 30 = 20; a lap's end time still
  // belongs to it.
  EXPECT_DOUBLE_EQ(rel[5], 20.0);
  EXPECT_TRUE(std::isnan(rel[6]));
}

}  // namespace
}  // namespace vexo
