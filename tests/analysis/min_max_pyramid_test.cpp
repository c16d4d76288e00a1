// The pyramid's range extremes against a walk over the range.

#include "analysis/min_max_pyramid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace vexo {
namespace {

TEST(ScanExtremes, EarliestIndexOfEachExtremeAndMissingFlag) {
  const std::vector<double> v{NAN, 3, 1, 3, INFINITY, 1, -0.0, 0.0};
  EXPECT_EQ(scan_extremes(v, {0, 6}), (RangeExtremes{2, 1, true}));
  EXPECT_EQ(scan_extremes(v, {6, 8}), (RangeExtremes{6, 6, false}));  // −0 equals +0
  EXPECT_EQ(scan_extremes(v, {4, 5}), (RangeExtremes{kNoIndex, kNoIndex, true}));
  EXPECT_EQ(scan_extremes(v, {3, 3}), (RangeExtremes{}));
}

TEST(PyramidExtremes, MatchesTheWalkOnEveryKindOfRange) {
  std::mt19937_64 rng(7);
  constexpr std::size_t kBlock = kPyramidLeaf * kPyramidBlockLeaves;  // samples
  for (const std::size_t n :
       {std::size_t{0}, std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65},
        std::size_t{128}, std::size_t{1000}, std::size_t{64 * 37}, std::size_t{50'000}, 5 * kBlock,
        70 * kBlock + 1}) {
    std::vector<double> v(n);
    for (double& x : v) {
      const auto r = rng() % 100;
      x = r < 5 ? NAN : r < 7 ? -INFINITY : static_cast<double>(rng() % 9);  // many ties
    }
    if (n > 3000) std::fill(v.begin() + 1000, v.begin() + 3000, NAN);  // whole leaves missing
    const MinMaxPyramid pyramid = build_min_max_pyramid(v);
    EXPECT_EQ(pyramid.value_count, n);
    std::vector<IndexRange> ranges{{0, n}};
    for (int k = 0; k < 300 && n > 0; ++k) {
      std::size_t a = rng() % (n + 1);
      std::size_t b = rng() % (n + 1);
      if (a > b) std::swap(a, b);
      ranges.push_back({a, b});
      const std::size_t leaf = (a / kPyramidLeaf) * kPyramidLeaf;  // on leaf boundaries
      ranges.push_back({leaf, std::min(n, leaf + kPyramidLeaf * (1 + rng() % 9))});
      // Across blocks, from and to block boundaries or just beside them.
      const std::size_t block = (a / kBlock) * kBlock + (rng() % 3) * kPyramidLeaf;
      ranges.push_back({std::min(n, block), std::min(n, block + kBlock * (1 + rng() % 9) -
                                                            (rng() % 2) * kPyramidLeaf)});
    }
    for (const IndexRange& r : ranges) {
      SCOPED_TRACE(testing::Message() << "n " << n << " [" << r.begin << ", " << r.end << ")");
      ASSERT_EQ(pyramid_extremes(pyramid, v, r), scan_extremes(v, r));
    }
  }
}

}  // namespace
}  // namespace vexo
