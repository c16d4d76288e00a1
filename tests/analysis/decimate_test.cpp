// Display decimation: the column rules of the walk on hand-made series, and the pyramid held
// to the walk on random series with gaps, ties, repeated stamps and irregular steps.

#include "analysis/decimate.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

namespace vexo {
namespace {

using V = std::vector<double>;

// Sample i lies at time i, which a double holds exactly, so the tests can reason in sample numbers
// and read them as seconds.
V index_times(std::size_t n) {
  V t(n);
  for (std::size_t i = 0; i < n; ++i) t[i] = static_cast<double>(i);
  return t;
}

// Bitwise, so that NaN matches NaN and −0 differs from +0.
bool decimate_same(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The count is asserted first because the loop indexes both point lists by one counter. A failed
// ASSERT_ returns from this helper and not from the test that called it, so a caller's loop
// carries on with its next case.
void expect_same(const Decimation& got, const Decimation& want) {
  ASSERT_EQ(got.points.size(), want.points.size());
  for (std::size_t i = 0; i < got.points.size(); ++i) {
    ASSERT_TRUE(decimate_same(got.points[i].x, want.points[i].x) && decimate_same(got.points[i].y, want.points[i].y))
        << "point " << i << ": (" << got.points[i].x << ", " << got.points[i].y << ") vs ("
        << want.points[i].x << ", " << want.points[i].y << ")";
  }
  EXPECT_TRUE(decimate_same(got.visible_min, want.visible_min))
      << got.visible_min << " " << want.visible_min;
  EXPECT_TRUE(decimate_same(got.visible_max, want.visible_max))
      << got.visible_max << " " << want.visible_max;
}

TEST(DecimationColumns, WidthIsClampedTo16And8192) {
  EXPECT_EQ(decimation_columns(0), 16u);
  EXPECT_EQ(decimation_columns(5), 16u);
  EXPECT_EQ(decimation_columns(1000), 1000u);
  EXPECT_EQ(decimation_columns(20000), 8192u);
}

// A width of 5 is raised to 16 columns, so 4 × 16 = 64 samples is the largest range copied as it
// stands. The sizes 64 and 65 sit on either side of that limit.
TEST(Decimate, UpToFourSamplesPerColumnAreCopied) {
  // Rising values: a decimated column keeps only its first and last sample.
  for (const std::size_t n : {64u, 65u}) {
    SCOPED_TRACE(n);
    const V t = index_times(n);
    // The times double as the values, which makes the series strictly rising: a column's first
    // sample is its minimum and its last is its maximum, hence at most two points each.
    const Decimation d = decimate_series_direct(t, t, {0.0, 1e9, 5, 0.0});
    if (n == 64) {
      ASSERT_EQ(d.points.size(), 64u);
      for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(d.points[i].x, t[i]);
    } else {
      EXPECT_LE(d.points.size(), 2u * 16u);
    }
    // The extremes must be the same whether the samples were copied or reduced to columns.
    EXPECT_EQ(d.visible_min, 0.0);
    EXPECT_EQ(d.visible_max, static_cast<double>(n - 1));
  }
}

// With 81 samples against a limit of 4 × 16 = 64, the request goes through the columns. The
// samples are chosen so that each of the first four columns exercises a different rule.
TEST(Decimate, ColumnKeepsFirstMinMaxLastWithEarlierTiesAndGapPoints) {
  // 81 samples at times 0…80 in 16 columns of 5 s: column 0 holds samples 0…5, column 1
  // samples 6…10, column 2 samples 11…15.
  V v(81, 7.0);
  const V col0{2, 1, 5, 1, 5, 3};
  const V col1{NAN, 4, 4, NAN, 0};
  std::copy(col0.begin(), col0.end(), v.begin());
  std::copy(col1.begin(), col1.end(), v.begin() + 6);
  std::fill(v.begin() + 11, v.begin() + 16, NAN);
  v[40] = INFINITY;
  const V t = index_times(v.size());
  // The shift is added to both view edges as well, so the same samples stay in view and in the
  // same columns. A half is exact in binary, which lets the x values be compared for equality.
  const double s = 0.5;
  const Decimation d = decimate_series_direct(t, v, {0.0 + s, 80.0 + s, 16, s});

  const std::vector<std::pair<double, double>> head{
      {0, 2},    {1, 1},    {2, 5},    {5, 3},     // ties at 3 and 4 keep 1 and 2
      {6, NAN},  {7, 4},    {10, 0},   {10, NAN},  // first finite replaces the NaN start
      {11, NAN}, {15, NAN}, {15, NAN},             // nothing finite: first, last, gap
      {16, 7},   {20, 7}};                         // constant: first and last
  // Just the leading points are spelled out. The size check keeps the loop below inside d.points.
  ASSERT_GE(d.points.size(), head.size());
  for (std::size_t i = 0; i < head.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d.points[i].x, head[i].first + s);
    // NaN compares unequal to itself, so EXPECT_EQ could not confirm a gap point.
    if (std::isnan(head[i].second)) {
      EXPECT_TRUE(std::isnan(d.points[i].y));
    } else {
      EXPECT_EQ(d.points[i].y, head[i].second);
    }
  }
  // The infinity at 40 s (column 36…40) is a gap, not an extreme.
  std::size_t gaps_at_40 = 0;
  // The sample at 40 s appears at 40.5 after the shift.
  for (const CurvePoint& p : d.points) gaps_at_40 += p.x == 40.5 && std::isnan(p.y);
  EXPECT_EQ(gaps_at_40, 1u);
  // The 0 comes from sample 10. A maximum of 7 shows that the infinity was left out of the range.
  EXPECT_EQ(d.visible_min, 0.0);
  EXPECT_EQ(d.visible_max, 7.0);
}

TEST(Decimate, LongViewStaysWithinFourPointsPerColumnAndReachesPastTheEdges) {
  const std::size_t n = 120'000;
  V t(n), v(n);
  for (std::size_t i = 0; i < n; ++i) {
    t[i] = static_cast<double>(i) * 0.001;
    v[i] = (i % 5000 == 17) ? NAN : std::sin(static_cast<double>(i) * 0.37);
  }
  // 100,000 samples in view: 10,000 … 109,999.
  const Decimation d = decimate_series_direct(t, v, {t[10'000], t[109'999], 1000, 0.0});
  std::size_t gaps = 0;
  for (const CurvePoint& p : d.points) gaps += std::isnan(p.y);
  // One missing sample in every 5,000 gives 100,000 / 5,000 = 20 in view, from sample 10,017 to
  // 105,017. Each must leave one gap point, however many samples share its column.
  EXPECT_EQ(gaps, 20u);
  // Gap points are taken off first, since they come on top of the four points a column may keep: 4
  // × 1000 = 4000.
  EXPECT_LE(d.points.size() - gaps, 4000u);
  // The neighbours just outside the view, samples 9,999 and 110,000, are kept so that the drawn
  // line runs on to both edges.
  EXPECT_EQ(d.points.front().x, t[9999]);
  EXPECT_EQ(d.points.back().x, t[110'000]);
}

TEST(Decimate, ShiftMovesEveryPoint) {
  const V t = index_times(500);
  V v(500);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<double>((i * 37) % 101);
  // About 300 samples in 20 columns exceed the 80 that would be copied, so the shift is tested on
  // decimated points.
  const Decimation base = decimate_series_direct(t, v, {100.0, 400.0, 20, 0.0});
  const Decimation moved = decimate_series_direct(t, v, {100.25, 400.25, 20, 0.25});
  ASSERT_EQ(moved.points.size(), base.points.size());
  for (std::size_t i = 0; i < base.points.size(); ++i) {
    // Whole seconds plus a quarter are exact in binary, so equality holds without a tolerance.
    EXPECT_EQ(moved.points[i].x, base.points[i].x + 0.25);
    EXPECT_EQ(moved.points[i].y, base.points[i].y);
  }
}

TEST(Decimate, SmallAndEmptySeries) {
  const Decimation none = decimate_series_direct({}, {}, {0.0, 1.0, 100, 0.0});
  EXPECT_TRUE(none.points.empty());
  // With no values the range is inverted, so widening it by a first finite value gives that value
  // for both ends.
  EXPECT_EQ(none.visible_min, INFINITY);
  EXPECT_EQ(none.visible_max, -INFINITY);

  // Outside the view on the left: only the last sample, which lines run from.
  const V t{0, 1, 2};
  const Decimation right = decimate_series_direct(t, V{4, NAN, 6}, {5.0, 9.0, 100, 0.0});
  ASSERT_EQ(right.points.size(), 1u);
  EXPECT_EQ(right.points[0].x, 2.0);
  // The sample lies left of the view, yet its value still counts towards the visible range.
  EXPECT_EQ(right.visible_min, 6.0);

  // Times and values of different lengths pair by the shorter.
  const Decimation paired = decimate_series_direct(t, V{4, 5}, {-10.0, 10.0, 100, 0.0});
  EXPECT_EQ(paired.points.size(), 2u);
}

struct RandomSeries {
  V times, values;
};

// Builds times that never decrease and values that are small whole numbers, so equal values
// compare exactly and ties are frequent. Zeros of both signs occur: −0 is written directly, and +0
// arises from sums such as −2 + 2. The bitwise comparison therefore also shows which of two equal
// zeros was kept. With n = 0 both vectors stay empty.
RandomSeries random_series(std::mt19937_64& rng, std::size_t n) {
  RandomSeries s;
  s.times.resize(n);
  s.values.resize(n);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  double t = unit(rng) * 100.0 - 50.0;
  double level = 0.0;
  const int levels = 1 + static_cast<int>(rng() % 6);  // few distinct values: many ties
  for (std::size_t i = 0; i < n; ++i) {
    const double u = unit(rng);
    // About one step in ten repeats the previous stamp, one in twenty jumps by up to 3 s, and the
    // rest advance by less than 0.01 s.
    t += u < 0.1 ? 0.0 : u < 0.95 ? 0.01 * unit(rng) : 3.0 * unit(rng);  // repeats and jumps
    s.times[i] = t;
    if (unit(rng) < 0.02) level = std::floor(unit(rng) * levels) - 2.0;
    const double r = unit(rng);
    s.values[i] = r < 0.01    ? NAN
                  : r < 0.012 ? (unit(rng) < 0.5 ? INFINITY : -INFINITY)
                  : r < 0.02  ? -0.0
                              : level + std::floor(unit(rng) * levels);
  }
  // Runs of missing samples, some wider than a column.
  for (int k = 0; k < 3 && n > 0; ++k) {
    // The loop's test on n keeps this remainder from dividing by zero.
    const std::size_t a = rng() % n;
    // Cut at the end of the series; a drawn length of 0 leaves the values as they are.
    const std::size_t b = std::min(n, a + rng() % 3000);
    std::fill(s.values.begin() + static_cast<std::ptrdiff_t>(a),
              s.values.begin() + static_cast<std::ptrdiff_t>(b), NAN);
  }
  return s;
}

TEST(DecimatePyramid, GivesExactlyThePointsOfTheWalk) {
  std::mt19937_64 rng(91);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::size_t decimated = 0;
  // The sizes 63, 64 and 65 surround the 64 samples that the narrowest view still copies.
  for (const std::size_t n : {0u, 1u, 2u, 63u, 64u, 65u, 700u, 4096u, 9000u, 60'001u, 200'000u}) {
    const RandomSeries s = random_series(rng, n);
    const MinMaxPyramid pyramid = build_min_max_pyramid(s.values);
    // front() and back() may not be called on an empty vector, so an empty series gets the range 0
    // to 1.
    const double first = n ? s.times.front() : 0.0;
    const double last = n ? s.times.back() : 1.0;
    for (int trial = 0; trial < 40; ++trial) {
      DecimationRequest req;
      // The start falls anywhere from 10 % of the span before the first sample to 10 % after the
      // last, so some views miss the series on one side.
      const double a = first + (last - first) * (unit(rng) * 1.2 - 0.1);
      const double b = a + (last - first) * unit(rng) * (trial % 3 == 0 ? 1.0 : 0.05);
      // Here the shift is not added to the view edges, so it also changes which samples are in
      // view.
      req.shift = trial % 4 == 0 ? 0.0 : unit(rng) * 2.0 - 1.0;
      req.t0 = trial == 0 ? first - 1.0 : a;
      req.t1 = trial == 0 ? last + 1.0 : trial == 1 ? a - 1.0 : b;  // full view, reversed view
      // NaN edges have no order with any time; both paths must still agree on the answer.
      if (trial == 2) req.t0 = req.t1 = NAN;
      // Trials 3 and 4 reach the two clamps, 16 and 8192 columns. The others draw widths of 16 to
      // 215 on odd trials and 16 to 3015 on even ones.
      req.width = trial == 3   ? 0
                  : trial == 4 ? 20000
                               : 16 + static_cast<unsigned>(rng() % (trial % 2 ? 200 : 3000));
      SCOPED_TRACE(::testing::Message() << "n " << n << " trial " << trial << " [" << req.t0 << ", "
                                      << req.t1 << "] width " << req.width);
      const Decimation want = decimate_series_direct(s.times, s.values, req);
      expect_same(decimate_series(pyramid, s.times, s.values, req), want);
      const IndexRange range =
          padded_view_index_range(s.times, s.values, req.t0, req.t1, req.shift);
      // Counts the requests with more samples than are copied. Without this count the test could
      // pass on plain copies alone.
      decimated += range.size() > 4 * decimation_columns(req.width);
    }
  }
  EXPECT_GT(decimated, 60u);  // many trials went through the column path
}

TEST(DecimatePyramid, PyramidOfAnotherSeriesIsNotUsed) {
  const V t = index_times(1000);
  V v(1000, 1.0);
  v[500] = 9.0;
  // One sample shorter than the series and all zeros: were it used, the 9 at sample 500 would be
  // lost.
  const MinMaxPyramid stale = build_min_max_pyramid(V(999, 0.0));
  expect_same(decimate_series(stale, t, v, {0, 999, 16, 0}),
              decimate_series_direct(t, v, {0, 999, 16, 0}));
}

// Series over one time base found together: each gets the points it gets alone, whatever its
// neighbours in the group (shorter, without a pyramid, or with the pyramid of another series).
TEST(DecimateGroup, EachSeriesGetsThePointsOfItsOwnWalk) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (const std::size_t n : {0u, 70u, 5000u, 120'000u}) {
    const RandomSeries base = random_series(rng, n);
    std::vector<V> values;
    // The generated times are dropped; the values are paired with the times of base instead.
    for (int k = 0; k < 4; ++k) values.push_back(random_series(rng, n).values);
    // Half as long as the time base, so this series must end early without cutting its neighbours
    // short.
    values.push_back(V(values[0].begin(), values[0].begin() + static_cast<std::ptrdiff_t>(n / 2)));
    std::vector<MinMaxPyramid> pyramids;
    // Filled completely before the trials take addresses of its elements, because growing the
    // vector could move them.
    for (const V& v : values) pyramids.push_back(build_min_max_pyramid(v));
    // Its length, n + 1, matches none of the series, not even for n = 0.
    const MinMaxPyramid other = build_min_max_pyramid(V(n + 1, 0.0));
    for (int trial = 0; trial < 12; ++trial) {
      const double first = n ? base.times.front() : 0.0;
      const double last = n ? base.times.back() : 1.0;
      const double a = first + (last - first) * unit(rng) * 0.8;
      const DecimationRequest req{a, a + (last - first) * unit(rng) * 0.5,
                                  16 + static_cast<unsigned>(rng() % 900),
                                  trial % 2 ? 0.0 : unit(rng)};
      SCOPED_TRACE(::testing::Message() << "n " << n << " trial " << trial);
      // Sized before the group is built and not resized afterwards, since each entry holds a
      // pointer to its own result.
      std::vector<Decimation> got(values.size());
      std::vector<SeriesDecimation> group;
      for (std::size_t k = 0; k < values.size(); ++k) {
        // Series 1 has no pyramid and series 2 has one that does not fit, while 0, 3 and 4 have
        // their own, so one call mixes all three situations.
        const MinMaxPyramid* p = k == 1 ? nullptr : k == 2 ? &other : &pyramids[k];
        group.push_back({p, values[k], &got[k]});
      }
      decimate_series_group_into(base.times, req, group);
      // Each result is checked against a walk of that series alone, so an effect of one group
      // member on another would show here.
      for (std::size_t k = 0; k < values.size(); ++k)
        expect_same(got[k], decimate_series_direct(base.times, values[k], req));
    }
  }
}

}  // namespace
}  // namespace vexo
