// The vertical layout of time windows: areas, curve bands, the value-scale margin, the
// scale ticks and the divider drag.

#include "plot_model/time/time_layout.h"

#include <gtest/gtest.h>

#include <limits>

#include "plot_view/plot_testing.h"

namespace vexo {
namespace {

// Checks how a time window shares out its height and labels it. Area weights go through
// area_fractions to become bands from 0 at the bottom to 1 at the top, and curve_bands then places
// the curves inside those bands by layout. The remaining cases cover the margin, ticks, divider
// drag and value ranges that go with these bands. The windows built here hold copies of one
// four-sample curve, so a band can depend only on the layout, the weights and the curve's own
// settings.
PlotWindow window_with(std::size_t curves, YLayout layout) {
  const Dataset ds = testing::session_of(4, 1.0, {{"a", {0, 1, 2, 3}}});
  std::vector<PlotCurve> list;
  for (std::size_t i = 0; i < curves; ++i) list.push_back(new_plot_curve(0, {}, ds));
  return new_plot_window(0, "t", std::move(list), layout);
}

void expect_band(Band got, Band want, const char* what) {
  EXPECT_NEAR(got.lo, want.lo, 1e-9) << what;
  EXPECT_NEAR(got.hi, want.hi, 1e-9) << what;
}

TEST(TimeAreas, FractionsNormalisingAndTinyWeights) {
  const auto two = area_fractions(std::vector<float>{2.0f, 1.0f});
  ASSERT_EQ(two.size(), 2u);
  expect_band(two[0], {1.0 / 3.0, 1.0}, "top");
  expect_band(two[1], {0.0, 1.0 / 3.0}, "bottom");
  // A weight below 0.05 (or not a number) still counts as 0.05.
  const auto tiny =
      area_fractions(std::vector<float>{0.0f, std::numeric_limits<float>::quiet_NaN()});
  // Both weights count as 0.05, so each area gets 0.05 / 0.10 = half the height; the first is the
  // upper half.
  expect_band(tiny[0], {0.5, 1.0}, "tiny");
  EXPECT_EQ(area_fractions({}).size(), 1u);

  // The list is held between one and ten areas: extra entries are dropped and an empty list gets a
  // single weight of 1.
  std::vector<float> twelve(12, 1.0f);
  normalize_area_heights(twelve);
  EXPECT_EQ(twelve.size(), 10u);
  std::vector<float> none;
  normalize_area_heights(none);
  EXPECT_EQ(none, std::vector<float>{1.0f});
}

TEST(TimeBands, ByLayout) {
  struct Case {
    const char* what;
    YLayout layout;
    std::vector<float> heights;
    // Manual positions run down from the top while bands run up from the bottom, so a top of 0.5
    // gives a band whose hi is 1 − 0.5. The window gets one curve per pair, so layouts that ignore
    // the positions still need a pair for each curve.
    std::vector<std::pair<float, float>> manual;  // man_top, man_bottom per curve
    std::vector<Band> want;
  };
  // A manual band keeps a height of at least 0.02: top 0.99 is pulled back to give hi 0.02, and
  // bottom 0.4 above top 0.5 gives 0.48 to 0.5. The overlay inset of 0.03 scales with the area, so
  // in an upper half it is 0.015, giving 0.515 to 0.985. Shared layouts give no bands at all while
  // there is one area.
  const Case cases[] = {
      {"lanes, two curves", YLayoutLanes{}, {1.0f}, {{0, 1}, {0, 1}}, {{0.53, 0.98}, {0.03, 0.48}}},
      {"manual top 0.99", YLayoutManual{}, {1.0f}, {{0.99f, 1.0f}}, {{0.0, 0.02}}},
      {"manual bottom above top", YLayoutManual{}, {1.0f}, {{0.5f, 0.4f}}, {{0.48, 0.5}}},
      {"overlay", YLayoutOverlay{}, {1.0f}, {{0, 1}}, {{0.03, 0.97}}},
      {"shared over two areas", YLayoutSharedAuto{}, {1.0f, 1.0f}, {{0, 1}}, {{0.515, 0.985}}},
      {"shared, one area", YLayoutSharedAuto{}, {1.0f}, {{0, 1}}, {}},
  };
  for (const Case& c : cases) {
    PlotWindow w = window_with(c.manual.size(), c.layout);
    w.settings.time.area_heights = c.heights;
    for (std::size_t i = 0; i < c.manual.size(); ++i) {
      w.curves[i].man_top = c.manual[i].first;
      w.curves[i].man_bottom = c.manual[i].second;
    }
    const auto bands = curve_bands(w, area_fractions(w.settings.time.area_heights));
    ASSERT_EQ(bands.size(), c.want.size()) << c.what;
    for (std::size_t i = 0; i < bands.size(); ++i) expect_band(bands[i], c.want[i], c.what);
  }
}

// Index 7 of two areas is held at the last one, the lower half: 0 + 0.03 × 0.5 = 0.015 up to 0.5 −
// 0.015 = 0.485.
TEST(TimeBands, CurveBeyondTheLastAreaGoesToIt) {
  PlotWindow w = window_with(1, YLayoutOverlay{});
  w.settings.time.area_heights = {1.0f, 1.0f};
  w.curves[0].area = 7;
  const auto bands = curve_bands(w, area_fractions(w.settings.time.area_heights));
  expect_band(bands[0], {0.015, 0.485}, "last area");
}

// Each visible curve of the fullest area adds 52: 58 for one, 110 for two, 162 for three. Lanes
// need just one scale's width, so the margin is 58 even with two curves still visible.
TEST(TimeMargin, GrowsWithTheFullestAreaOfOverlayAndManual) {
  PlotWindow w = window_with(3, YLayoutOverlay{});
  EXPECT_FLOAT_EQ(value_scale_margin(w), 162.0f);
  w.curves[2].hidden = true;
  EXPECT_FLOAT_EQ(value_scale_margin(w), 110.0f);
  w.y_layout = YLayoutLanes{};
  EXPECT_FLOAT_EQ(value_scale_margin(w), 58.0f);
  PlotWindow one = window_with(1, YLayoutManual{});
  EXPECT_FLOAT_EQ(value_scale_margin(one), 58.0f);
}

TEST(ValueScaleTicks, StepsDecimalsAndRefusals) {
  struct Case {
    double a, b, pixels;
    double step;
    int decimals;
    std::size_t count;
  };
  // At 200 and 400 pixels there is one division per 40 pixels. The raw step is rounded to a
  // convenient one, 0.037 to 0.05, and ticks stay inside the range: 0 to 0.35 gives 8, with none
  // at 0.37.
  const Case cases[] = {
      {0, 100, 200, 20, 0, 6},     // 5 divisions
      {0, 0.37, 400, 0.05, 2, 8},  // 10 divisions, raw 0.037
      {0, 1, 10, 0.5, 1, 3},       // below 3 divisions: 2
      {-5, 5, 4000, 1, 0, 11},     // at most 12 divisions
  };
  for (const Case& c : cases) {
    const auto t = value_scale_ticks(c.a, c.b, c.pixels);
    ASSERT_TRUE(t) << c.b;
    EXPECT_DOUBLE_EQ(t->step, c.step) << c.b;
    EXPECT_EQ(t->decimals, c.decimals) << c.b;
    EXPECT_EQ(t->values.size(), c.count) << c.b;
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Empty, reversed and non-finite ranges give no result, so a caller must test it before reading
  // ticks.
  EXPECT_FALSE(value_scale_ticks(1, 1, 100));
  EXPECT_FALSE(value_scale_ticks(2, 1, 100));
  EXPECT_FALSE(value_scale_ticks(nan, 1, 100));
  EXPECT_FALSE(value_scale_ticks(0, std::numeric_limits<double>::infinity(), 100));
  // A huge range still draws at most 64 ticks.
  EXPECT_LE(value_scale_ticks(-1e300, 1e300, 1e9)->values.size(), 64u);
}

TEST(AreaDivider, DragStopsAtEightPercentOfTheWeight) {
  std::vector<float> h{1.0f, 1.0f};
  // 50 of 100 pixels is half the total weight of 2, which would leave the lower area nothing; it
  // stops at 8 % of 2 = 0.16. The sum stays 2, so the other areas' fractions would not move.
  drag_area_divider(h, 0, 50.0, 100.0);  // down: the upper area grows
  EXPECT_FLOAT_EQ(h[0], 2.0f - 0.16f);
  EXPECT_FLOAT_EQ(h[1], 0.16f);
  drag_area_divider(h, 0, -1e9, 100.0);
  EXPECT_FLOAT_EQ(h[0], 0.16f);
  // A drag that is not a number must leave the weights as they were, since a NaN stored here would
  // spread to later drags.
  drag_area_divider(h, 0, std::numeric_limits<double>::quiet_NaN(), 100.0);
  EXPECT_FLOAT_EQ(h[0], 0.16f);
  drag_area_divider(h, 1, 10.0, 100.0);  // no area below the last
  EXPECT_FLOAT_EQ(h[1], 1.84f);
}

TEST(CurveValueRanges, SharedLayoutsOverSeveralAreas) {
  const Dataset ds = testing::session_of(4, 1.0, {{"a", {0, 1, 2, 3}}, {"b", {10, 20, 30, 40}}});
  PlotWindow w = new_plot_window(0, "t", {new_plot_curve(0, {}, ds), new_plot_curve(1, {}, ds)},
                                 YLayoutSharedAuto{});
  w.settings.time.area_heights = {1.0f, 1.0f};
  // Shared automatic scaling joins the ranges of both curves, 0 to 3 and 10 to 40, into 0 to 40;
  // lanes below give each curve its own range again.
  auto r = curve_value_ranges(w, ds, 0, 3);
  EXPECT_EQ(r[0], (ValueRange{0, 40}));
  EXPECT_EQ(r[1], (ValueRange{0, 40}));
  w.y_layout = YLayoutSharedFixed{-1, 1};
  EXPECT_EQ(curve_value_ranges(w, ds, 0, 3)[1], (ValueRange{-1, 1}));
  w.y_layout = YLayoutLanes{};
  r = curve_value_ranges(w, ds, 0, 3);
  EXPECT_EQ(r[0], (ValueRange{0, 3}));
  EXPECT_EQ(r[1], (ValueRange{10, 40}));
}

}  // namespace
}  // namespace vexo
