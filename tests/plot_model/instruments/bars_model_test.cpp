// The bars view's model: the slots of the bars, how far each is filled, its zero line, and
// the lowest and highest values over the marks' period.

#include "plot_model/instruments/bars_model.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "plot_model/common/curve_display.h"
#include "plot_model/common/plot_window.h"
#include "plot_view/frame_testing.h"
#include "plot_view/plot_testing.h"

namespace vexo {
namespace {

// Checks the numbers behind the bars on small tables and generated sessions. bar_fill turns a
// value and its range into fractions of the bar's height, and the layout's y() turns a fraction
// into a screen position. bars_period chooses the time span, and bar_extremes finds the lowest and
// highest finite values in it. Curves built by hand here get their channel first and then
// refresh_curve_cache, before their samples or range are read.
constexpr double kBarsNaN = std::numeric_limits<double>::quiet_NaN();

TEST(BarsLayout, SlotsSideBySideWithTheBarInTheMiddle) {
  // Three curves in a view 300 points wide from x = 10: slots of 100, bars from 18 to 82.
  for (std::size_t i = 0; i < 3; ++i) {
    const BarLayout b = bar_layout(10, 40, 300, 200, 3, i);
    const float slot = 10 + 100.0f * static_cast<float>(i);
    EXPECT_FLOAT_EQ(b.slot_width, 100) << i;
    EXPECT_FLOAT_EQ(b.slot_left, slot) << i;
    EXPECT_FLOAT_EQ(b.x0, slot + 18) << i;
    EXPECT_FLOAT_EQ(b.x1, slot + 82) << i;
    EXPECT_FLOAT_EQ(b.slot_centre(), slot + 50) << i;
    // The bar keeps 24 points free above it and 26 below: 40 + 24 = 64, and 40 + 200 − 26 = 214.
    EXPECT_FLOAT_EQ(b.top, 64) << i;
    EXPECT_FLOAT_EQ(b.bottom, 214) << i;
  }
  const BarLayout b = bar_layout(0, 0, 100, 150, 1, 0);
  EXPECT_FLOAT_EQ(b.y(0.0), 124);
  EXPECT_FLOAT_EQ(b.y(1.0), 24);
  // In a view 150 high the bar runs from 124 up to 24. Screen y grows downward, so a quarter of
  // its 100 points is 124 − 25 = 99.
  EXPECT_FLOAT_EQ(b.y(0.25), 99);
}

TEST(BarsFill, FromTheBaseToTheValueAndTheZeroLine) {
  struct Case {
    const char* what;
    double v, lo, hi;
    std::optional<double> value, base, zero;
  };
  // A fraction is (v − lo) / (hi − lo), cut to 0 … 1. For −1 in −2 … 2 the value is at 1 / 4 =
  // 0.25 and zero at 2 / 4 = 0.5, so the bar spans 0.25 to 0.5. The base is zero's place when zero
  // lies strictly inside the range, otherwise the bottom.
  const Case cases[] = {
      {"negative value hangs below zero", -1, -2, 2, 0.25, 0.5, 0.5},
      {"positive range from its bottom", 15, 10, 20, 0.5, 0.0, std::nullopt},
      {"fixed 3 3 widened to 2.5 3.5", 3, 2.5, 3.5, 0.5, 0.0, std::nullopt},
      {"above the range stops at the top", 9, 2.5, 3.5, 1.0, 0.0, std::nullopt},
      {"below the range stays at the bottom", -9, 10, 20, 0.0, 0.0, std::nullopt},
      {"range ending below zero", -5, -10, -2, 0.625, 0.0, std::nullopt},
      {"zero at a bound is no zero line", 1, 0, 4, 0.25, 0.0, std::nullopt},
      {"not finite", kBarsNaN, -2, 2, std::nullopt, std::nullopt, 0.5},
  };
  for (const Case& k : cases) {
    const auto fill = bar_fill(k.v, k.lo, k.hi);
    // Fatal, because the lines below read the expected value and base, which the table leaves
    // empty for a value that is not finite.
    ASSERT_EQ(fill.has_value(), k.value.has_value()) << k.what;
    if (fill) {
      EXPECT_DOUBLE_EQ(fill->value, *k.value) << k.what;
      EXPECT_DOUBLE_EQ(fill->base, *k.base) << k.what;
    }
    // The zero line depends on the range alone, so it is expected even where a NaN leaves no fill.
    const auto zero = bar_zero_fraction(k.lo, k.hi);
    ASSERT_EQ(zero.has_value(), k.zero.has_value()) << k.what;
    if (zero) EXPECT_DOUBLE_EQ(*zero, *k.zero) << k.what;
  }
}

TEST(BarsFill, FlatChannelReachesMidHeight) {
  // A channel whose samples all equal 3 is centred on 3, so its fill stands at mid-height
  // (the curve alone would give the (0, 1) it holds for a series without range, and a full
  // bar).
  const Dataset ds = testing::session_of(4, 1.0, {{"flat", {3, 3, 3, 3}}});
  PlotCurve c;
  c.channel = 0;
  refresh_curve_cache(c, ds);
  const auto [lo, hi] = instrument_range(c, ds);
  const auto fill = bar_fill(value_at_cursor(c, ds, 1.0), lo, hi);
  ASSERT_TRUE(fill);
  EXPECT_DOUBLE_EQ(fill->value, 0.5);
  // A base at the bottom also shows that the range put around 3 does not have zero strictly inside
  // it.
  EXPECT_DOUBLE_EQ(fill->base, 0.0);
}

TEST(BarsMarks, ExtremesOverThePeriod) {
  Dataset ds = testing::session_of(
      8, 1.0,
      {{"v", {5, -3, kBarsNaN, 9, 2, std::numeric_limits<double>::infinity(), 4, -7}},
       {"gaps", {kBarsNaN, kBarsNaN, kBarsNaN, 1, kBarsNaN, kBarsNaN, kBarsNaN, kBarsNaN}}});
  PlotCurve c;
  c.channel = 0;
  refresh_curve_cache(c, ds);
  const CurveSamples s = curve_samples(c, ds);
  struct Case {
    const char* what;
    GgPeriod period;
    std::optional<std::pair<double, double>> want;
  };
  // Samples are one second apart from 0 s, so an index is also a time. The period 1.5 … 2.5 takes
  // in just the NaN at 2 s, and 4.5 … 5.5 just the infinity at 5 s; neither counts, so there are
  // no extremes to mark.
  const Case cases[] = {
      {"whole session", {0, 7}, std::pair{-7.0, 9.0}},
      {"inner period, both ends in", {1, 4}, std::pair{-3.0, 9.0}},
      {"between samples", {1.5, 2.5}, std::nullopt},
      {"only an infinite sample", {4.5, 5.5}, std::nullopt},
      {"beyond the session", {20, 30}, std::nullopt},
      {"over the session's end", {6, 30}, std::pair{-7.0, 4.0}},
  };
  for (const Case& k : cases) EXPECT_EQ(bar_extremes(s, k.period), k.want) << k.what;
  // The view reads long periods through the curve's pyramid: the same answers.
  const MinMaxPyramid pyramid = build_min_max_pyramid(s.values);
  for (const Case& k : cases) EXPECT_EQ(bar_extremes(s, k.period, &pyramid), k.want) << k.what;

  // Values shorter than the times: the period stops at the last value.
  const CurveSamples shorter{s.times, s.values.first(4)};
  // The values left are 5, −3, NaN and 9. The −7 at 7 s has a time but no value any more, so the
  // lowest is −3.
  EXPECT_EQ(bar_extremes(shorter, {0, 7}), (std::pair{-3.0, 9.0}));
  PlotCurve g;
  g.channel = 1;
  refresh_curve_cache(g, ds);
  // A single finite sample is both the lowest and the highest.
  EXPECT_EQ(bar_extremes(curve_samples(g, ds), {0, 7}), (std::pair{1.0, 1.0}));
}

TEST(BarsMarks, PeriodFollowsTheZoomUnclippedOrTheWholeSession) {
  const Dataset ds = testing::session_of(11, 1.0, {});
  struct Case {
    const char* what;
    bool follow;
    std::optional<GgPeriod> linked;
    double start, end;
  };
  // The zoom −4 … 30 stays as it is here, whereas gg_period is expected to clip the same zoom to 0
  // … 10. An empty zoom counts as none.
  const Case cases[] = {
      {"no zoom", true, std::nullopt, 0, 10},
      {"zoom", true, GgPeriod{2, 5}, 2, 5},
      {"zoom beyond the session is kept", true, GgPeriod{-4, 30}, -4, 30},
      {"not following", false, GgPeriod{2, 5}, 0, 10},
      {"empty zoom", true, GgPeriod{3, 3}, 0, 10},
  };
  for (const Case& k : cases) {
    const GgPeriod p = bars_period(ds, k.follow, k.linked);
    EXPECT_EQ(p.start, k.start) << k.what;
    EXPECT_EQ(p.end, k.end) << k.what;
  }
  PlotWindow w = new_plot_window(1, "bars", {}, YLayoutLanes{});
  FrameContext ctx = testing::context_of(ds);
  ctx.shared_range = XRange{2, 5};
  // This overload takes the follow flag from the window and the zoom from the frame's shared
  // range. A new window follows by default, hence 2.
  EXPECT_EQ(bars_period(w, ctx, ds).start, 2);
  w.settings.bars.bars_follow = false;
  // The shared range is still set, so the start of 0 comes from the cleared flag alone.
  EXPECT_EQ(bars_period(w, ctx, ds).start, 0);
}

}  // namespace
}  // namespace vexo
