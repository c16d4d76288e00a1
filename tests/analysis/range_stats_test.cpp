// Statistics of a series over a time range.

#include "analysis/range_stats.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexo {
namespace {

using V = std::vector<double>;

// The offset of 0.5 is added to the stamps before they are compared with the view, so sample 1
// reports 1.5. The values -2, 4, -2, 4 each lie 3 from their mean of 1, so dividing by the count
// gives a deviation of 3; dividing by one less would give 3.46.
TEST(RangeStats, OverTheViewWithFirstExtremesOnTies) {
  const V t{0, 1, 2, 3, 4, 5, 6};
  const V v{99, -2, 4, NAN, -2, 4, -99};
  const auto st = range_stats(t, v, 1.5, 5.5, 0.5, false);  // samples 1 … 5
  ASSERT_TRUE(st);
  EXPECT_EQ(st->count, 4u);
  EXPECT_EQ(st->min, -2.0);
  EXPECT_EQ(st->min_time, 1.5);
  EXPECT_EQ(st->max, 4.0);
  EXPECT_EQ(st->max_time, 2.5);
  EXPECT_EQ(st->mean, 1.0);
  EXPECT_EQ(st->mean_abs, 3.0);
  EXPECT_DOUBLE_EQ(st->std_dev, 3.0);
}

TEST(RangeStats, WholeDataIgnoresTheViewAndPairsByTheShorterLength) {
  const V t{0, 1, 2};
  // The value 50 has no stamp and the infinity is skipped, which leaves 1 and 3.
  const auto st = range_stats(t, V{1, 3, INFINITY, 50}, 10, 20, 0, true);
  ASSERT_TRUE(st);
  EXPECT_EQ(st->count, 2u);
  EXPECT_EQ(st->max, 3.0);
  EXPECT_EQ(st->std_dev, 1.0);
}

TEST(RangeStats, NothingFiniteGivesNothing) {
  const V t{0, 1, 2};
  EXPECT_FALSE(range_stats(t, V{NAN, -INFINITY, 5}, 0, 1, 0, false));
  EXPECT_FALSE(range_stats(t, V{1, 2, 3}, 2, 1, 0, false));  // reversed view
  EXPECT_FALSE(range_stats({}, {}, 0, 1, 0, true));
}

TEST(RangeStats, ConstantSeriesHasNoNegativeVariance) {
  const V t{0, 1, 2};
  // Such constants have no exact binary form, so a mean of squares can round to just below the
  // squared mean.
  for (const double c : {0.1, 0.7, 1e-3, 123.456}) {
    const auto st = range_stats(t, V{c, c, c}, 0, 2, 0, false);
    ASSERT_TRUE(st);
    EXPECT_GE(st->std_dev, 0.0) << c;  // never the NaN of a negative square root
    EXPECT_LT(st->std_dev, 1e-6 * c) << c;
  }
}

}  // namespace
}  // namespace vexo
