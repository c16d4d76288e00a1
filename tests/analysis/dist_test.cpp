// Lookups on sorted curves and the time-to-distance table of a window.

#include "analysis/dist.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexo {
namespace {

using V = std::vector<double>;

TEST(InterpolateSorted, Cases) {
  struct Case {
    const char* what;
    V xs, ys;
    double x, want;
  };
  // Between two points the result is linear: 1.25 lies a quarter of the way from 1 to 2, so 20 +
  // 0.25 * 20 gives 25. Among equal abscissae the last sample counts, so 1.5 lies halfway from (1,
  // 5) to (2, 6) and gives 5.5.
  const Case cases[] = {
      {"no point gives the query", {}, {}, 5.0, 5.0},
      {"one point", {1}, {7}, -3.0, 7.0},
      {"below the first", {0, 1, 2}, {10, 20, 40}, -1.0, 10.0},
      {"above the last", {0, 1, 2}, {10, 20, 40}, 9.0, 40.0},
      {"interior abscissa exactly", {0, 1, 2}, {10, 20, 40}, 1.0, 20.0},
      {"between", {0, 1, 2}, {10, 20, 40}, 1.25, 25.0},
      {"query on a repeated abscissa takes its last sample", {0, 1, 1, 2}, {0, 5, 9, 10}, 1.0, 9.0},
      {"bracket of equal abscissae", {0, 1, 1, 1, 2}, {0, 3, 4, 5, 6}, 1.5, 5.5},
      {"shorter ordinates", {0, 1, 2, 3}, {0, 10}, 2.5, 10.0},
      {"shorter abscissae", {0, 1}, {0, 10, 99}, 0.5, 5.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DOUBLE_EQ(interpolate_sorted(c.xs, c.ys, c.x), c.want);
  }
}

// The NaN spreads through the interpolation when the first interval has a width. When both its
// abscissae are 1 there is no width to divide by, and its first ordinate, 3, comes back.
TEST(InterpolateSorted, NaNQueryLandsInTheFirstInterval) {
  EXPECT_TRUE(std::isnan(interpolate_sorted(V{0, 1, 2}, V{3, 4, 5}, NAN)));
  EXPECT_EQ(interpolate_sorted(V{1, 1, 2}, V{3, 4, 5}, NAN), 3.0);
  EXPECT_EQ(interpolate_sorted(V{1}, V{3}, NAN), 3.0);  // no bracket at all
}

// The channel gets no time of its own, so it is paired with the dataset's. The two lists may
// differ in length.
Dataset with_distance(V time, V dist, const char* name = "distance") {
  Dataset ds;
  ds.time = to_samples(time);
  Channel ch;
  ch.name = name;
  ch.values = to_samples(dist);
  ds.channels.push_back(std::move(ch));
  return ds;
}

TEST(LapTimeDistancePairs, StrictlyIncreasingTableClosedAtTheWindowEnd) {
  // The car stops between 2 and 3 s and the distance steps back once at 5 s.
  const Dataset ds = with_distance({0, 1, 2, 3, 4, 5, 6, 7}, {0, 10, 20, 20, 30, 25, 40, 50});
  // Both columns count from the window start, where the distance interpolates to 5. The samples at
  // 3 s (20 again) and 5 s (back to 25) add nothing and are dropped; the end at 6.5 s interpolates
  // to 45 and closes the table with (6, 40).
  const auto table = lap_time_distance_pairs(ds, 0.5, 6.5);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->times, (V{0, 0.5, 1.5, 3.5, 5.5, 6.0}));
  EXPECT_EQ(table->dists, (V{0, 5, 15, 25, 35, 40}));
}

TEST(LapTimeDistancePairs, UsesTheChannelsOwnTimeBase) {
  // Two dataset times cannot pair with four distances, so a table can only come from the channel's
  // own time.
  Dataset ds = with_distance({0, 100}, {0, 10, 20, 30});
  ds.channels[0].time = Samples{0, 1, 2, 3};
  const auto table = lap_time_distance_pairs(ds, 0.0, 3.0);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->times, (V{0, 1, 2, 3}));
  EXPECT_EQ(table->dists, (V{0, 10, 20, 30}));
}

TEST(LapTimeDistancePairs, NoTable) {
  struct Case {
    const char* what;
    Dataset ds;
    double start, end;
  };
  Dataset later = with_distance({0, 1}, {0});  // first "distance" is unpaired
  later.channels.push_back(with_distance({0, 1, 2}, {0, 1, 2}).channels[0]);
  Dataset missing_sample = with_distance({0, 1, 2, 3}, {0, NAN, NAN, 30});
  // The interpolated end is not enough to make a table. "standing still" reaches 7 at 2.5 s, 2
  // more than at the start, but its inner samples at 1 and 2 s stay at 5.
  const Case cases[] = {
      {"no distance channel", with_distance({0, 1, 2}, {0, 1, 2}, "speed"), 0, 2},
      {"only a prefixed one", with_distance({0, 1, 2}, {0, 1, 2}, "gps:distance"), 0, 2},
      {"count differs from the time base", with_distance({0, 1, 2}, {0, 1}), 0, 2},
      {"a single sample", with_distance({0}, {0}), -1, 1},
      {"no later channel is tried", later, 0, 2},
      {"nothing strictly inside", with_distance({0, 1, 2}, {0, 10, 20}), 0.2, 0.8},
      {"window bounds on samples only", with_distance({0, 1, 2}, {0, 10, 20}), 1.0, 2.0},
      {"standing still", with_distance({0, 1, 2, 3}, {5, 5, 5, 9}), 0, 2.5},
      {"missing samples inside", missing_sample, 0.5, 2.5},
      {"reversed window", with_distance({0, 1, 2, 3}, {0, 10, 20, 30}), 2.5, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(lap_time_distance_pairs(c.ds, c.start, c.end));
  }
}

}  // namespace
}  // namespace vexo
