// Full range and mean of a series, and the automatic y ranges of one curve and of curves
// sharing an axis.

#include "analysis/y_range.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexo {
namespace {

constexpr double kYRangeInf = INFINITY;
using V = std::vector<double>;

TEST(SummarizeSeries, RangeAndMeanOverFiniteValues) {
  struct Case {
    const char* what;
    V values;
    SeriesSummary want;
  };
  // Infinities and NaN count toward neither range nor mean: 3, -1 and 2 give -1 to 3 and a mean of
  // 4/3. A constant series gets the range 0 to 1, as one without finite values does, but keeps its
  // mean of 100.
  const Case cases[] = {
      {"finite values", {3, NAN, -1, kYRangeInf, 2}, {-1, 3, 4.0 / 3.0}},
      {"constant", {100, 100}, {0, 1, 100, 100}},
      {"nothing finite", {NAN, -kYRangeInf}, {0, 1, 0}},
      {"empty", {}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(summarize_series(c.values), c.want);
  }
}

TEST(ViewValueRange, SamplesInsideTheViewOnly) {
  const V t{0, 1, 2, 3, 4, 5};
  const V v{-50, 1, NAN, 7, 3, 90};
  const MinMaxPyramid pyramid = build_min_max_pyramid(v);
  struct Case {
    double t0, t1, shift;
    ValueRange want;
  };
  // The shift moves samples, not the view: with 0.5, the view 1.5 to 2.5 covers sample times 1 to
  // 2, whose values are 1 and NaN, hence {1, 1}. A view without finite samples gives the inverted
  // infinite range, which leaves a later min/max union unchanged.
  const Case cases[] = {
      {1, 4, 0, {1, 7}},         // no extra sample on either side
      {1.5, 2.5, 0.5, {1, 1}},   // display time = sample time + shift
      {2, 2, 0, {kYRangeInf, -kYRangeInf}},  // only a missing sample
      {4, 1, 0, {kYRangeInf, -kYRangeInf}},  // reversed view
      {NAN, NAN, 0, {-50, 90}},  // a NaN view excludes nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.t0 << " " << c.t1 << " " << c.shift);
    EXPECT_EQ(view_value_range(t, v, c.t0, c.t1, c.shift), c.want);
    // The pyramid overload must agree with the plain scan in every case.
    EXPECT_EQ(view_value_range(pyramid, t, v, c.t0, c.t1, c.shift), c.want);
  }
}

TEST(AutoVisibleRange, WidensAFlatLineAndFallsBackToTheFullRange) {
  const ValueRange full{-3, 8};
  struct Case {
    ValueRange visible, want;
  };
  // A flat line is widened by 5% of its magnitude on either side, but by no less than 0.5: 100
  // gives 95 to 105, while 2 gives 1.5 to 2.5 instead of 1.9 to 2.1.
  const Case cases[] = {
      {{1, 2}, {1, 2}},         {{100, 100}, {95, 105}}, {{2, 2}, {1.5, 2.5}},
      {{-40, -40}, {-42, -38}}, {{kYRangeInf, -kYRangeInf}, full},
  };
  for (const Case& c : cases) EXPECT_EQ(auto_visible_range(c.visible, full), c.want);
}

TEST(SharedVisibleRange, UnionOfShownCurvesElseOfAllFullRanges) {
  using R = std::vector<ValueRange>;
  const ValueRange none{kYRangeInf, -kYRangeInf};
  EXPECT_EQ(shared_visible_range(R{{1, 2}, none, {-5, 0}}, R{{0, 1}}), (ValueRange{-5, 2}));
  // Widening applies to the union, so two curves flat at the same value still get a usable axis.
  EXPECT_EQ(shared_visible_range(R{{100, 100}, {100, 100}}, R{}), (ValueRange{95, 105}));
  EXPECT_EQ(shared_visible_range(R{none}, R{{-2, 4}, {3, 9}}), (ValueRange{-2, 9}));
  EXPECT_EQ(shared_visible_range(R{}, R{{0, 1}}), (ValueRange{0, 1}));
  EXPECT_EQ(shared_visible_range(R{none}, R{}), (ValueRange{0, 1}));
}

}  // namespace
}  // namespace vexo
