// The pyramid's range extremes against a walk over the range.

#include "analysis/min_max_pyramid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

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
      SCOPED_TRACE(::testing::Message() << "n " << n << " [" << r.begin << ", " << r.end << ")");
      ASSERT_EQ(pyramid_extremes(pyramid, v, r), scan_extremes(v, r));
    }
  }
}

// A node keeps its indices in 32 bits with the missing flag beside the largest value's index:
// flags and indices must come back apart, whatever the leaf holds (all missing, missing at
// either end, finite only), at both ends of long spans.
TEST(PyramidExtremes, MissingFlagAndIndicesKeptApartInStoredNodes) {
  constexpr std::size_t kBlock = kPyramidLeaf * kPyramidBlockLeaves;
  const std::size_t n = 9 * kBlock + 17;
  struct Case {
    const char* what;
    std::vector<std::size_t> missing;  // indices set to NaN
    bool fourth_leaf_missing = false;
  };
  const Case cases[] = {
      {"no missing value", {}},
      {"one missing value far from the extremes", {5 * kBlock + 3}},
      {"a whole leaf missing", {}, true},
      {"missing at the first and last samples", {0, n - 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<double>((i * 7919) % 1000);
    v[n - 2] = 5000.0;  // the largest value near the end: a large index
    for (std::size_t i : c.missing) v[i] = NAN;
    if (c.fourth_leaf_missing)
      std::fill(v.begin() + 3 * kPyramidLeaf, v.begin() + 4 * kPyramidLeaf, NAN);
    const MinMaxPyramid pyramid = build_min_max_pyramid(v);
    for (const IndexRange r :
         {IndexRange{0, n}, IndexRange{1, n - 1}, IndexRange{kBlock, n},
          IndexRange{3 * kPyramidLeaf, 4 * kPyramidLeaf}, IndexRange{kPyramidLeaf, 8 * kBlock}}) {
      SCOPED_TRACE(::testing::Message() << "[" << r.begin << ", " << r.end << ")");
      ASSERT_EQ(pyramid_extremes(pyramid, v, r), scan_extremes(v, r));
      const PyramidNode node = pyramid_range_node(pyramid, v, r);
      if (node.min_index != kNoIndex) {
        EXPECT_EQ(node.min_value, v[node.min_index]);
        EXPECT_EQ(node.max_value, v[node.max_index]);
      }
    }
  }
}

// What the pyramid holds stays well under the samples' own 8 bytes each.
TEST(MinMaxPyramidSize, UnderHalfTheSamplesBytes) {
  const std::vector<double> v(1'000'000, 1.0);
  const MinMaxPyramid pyramid = build_min_max_pyramid(v);
  EXPECT_LT(pyramid.node_bytes(), v.size() * sizeof(double) / 2);
}

}  // namespace
}  // namespace vexo
