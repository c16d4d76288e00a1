// The gauges' geometry and texts: the grid of dials, each dial's centre and radius, the
// 240° scale open at the bottom, its ticks, needle and scale ends, and the dial of a curve on
// generated constant, sine and calibrated inputs.

#include "plot_model/instruments/gauge_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "plot_model/common/plot_window.h"
#include "plot_view/plot_testing.h"

namespace vexo {
namespace {

constexpr double kGaugeNaN = std::numeric_limits<double>::quiet_NaN();
constexpr float kGaugeSin30 = 0.5f;
const float kGaugeCos30 = static_cast<float>(std::sqrt(3.0) / 2.0);

void expect_gauge_point(Vec2f got, Vec2f want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

TEST(GaugeGrid, ColumnsAreTheCeilingOfTheRootAndRowsWhatTheCurvesNeed) {
  struct Case {
    std::size_t curves, columns, rows;
  };
  for (const Case c : {Case{0, 0, 0}, Case{1, 1, 1}, Case{2, 2, 1}, Case{3, 2, 2}, Case{4, 2, 2},
                       Case{5, 3, 2}, Case{9, 3, 3}, Case{10, 4, 3}, Case{17, 5, 4}}) {
    EXPECT_EQ(gauge_grid(c.curves), (GaugeGrid{c.columns, c.rows})) << c.curves;
  }
}

TEST(GaugePlace, CellsCentresAndRadii) {
  // One curve in 400 × 300: r = 150 − 20, the centre 18 px below the middle.
  const DialPlace one = dial_place({10, 20, 400, 300}, 1, 0);
  EXPECT_EQ(one.cell, (ScreenBox{10, 20, 400, 300}));
  EXPECT_FLOAT_EQ(one.radius, 130.0f);
  expect_gauge_point(one.centre, {210.0f, 188.0f}, "one dial");

  // Five curves in 600 × 400: three columns of 200, two rows of 200, dial 4 in column 1 of
  // the second row and the last cell left empty.
  const DialPlace fourth = dial_place({0, 0, 600, 400}, 5, 4);
  EXPECT_EQ(fourth.cell, (ScreenBox{200, 200, 200, 200}));
  expect_gauge_point(fourth.centre, {300.0f, 312.0f}, "fifth dial");
  EXPECT_FLOAT_EQ(fourth.radius, 80.0f);
  const DialPlace second = dial_place({0, 0, 600, 400}, 2, 1);
  EXPECT_EQ(second.cell, (ScreenBox{300, 0, 300, 400}));

  // A cell of 25 × 25 keeps the smallest radius.
  EXPECT_FLOAT_EQ(dial_place({0, 0, 100, 100}, 16, 15).radius, 18.0f);
  EXPECT_FLOAT_EQ(dial_place({0, 0, 10, 10}, 1, 0).radius, 18.0f);
}

TEST(GaugeScale, AnglesAndArcPointsSpan240DegreesOpenAtTheBottom) {
  EXPECT_DOUBLE_EQ(dial_angle_degrees(0.0), 210.0);
  EXPECT_DOUBLE_EQ(dial_angle_degrees(0.5), 90.0);
  EXPECT_DOUBLE_EQ(dial_angle_degrees(1.0), -30.0);

  const Vec2f c{100, 100};
  // y points down on the screen: the top of the dial is above its centre.
  expect_gauge_point(dial_point(c, 10, 90), {100, 90}, "top");
  const auto arc = dial_arc_points(c, 100, 0.0, 1.0);
  ASSERT_EQ(arc.size(), 41u);
  expect_gauge_point(arc[0], {100 - 100 * kGaugeCos30, 100 + 100 * kGaugeSin30}, "lower left");
  expect_gauge_point(arc[20], {100, 0}, "straight up");
  expect_gauge_point(arc[40], {100 + 100 * kGaugeCos30, 100 + 100 * kGaugeSin30}, "lower right");
  for (const Vec2f p : arc) EXPECT_NEAR(std::hypot(p.x - c.x, p.y - c.y), 100.0f, 1e-3f);

  // Fractions outside [0, 1] are clamped point by point: −0.5 … 1.5 reaches the low end at
  // j = 10, the top at j = 20 and the high end at j = 30.
  const auto wide = dial_arc_points(c, 100, -0.5, 1.5);
  for (std::size_t j = 0; j <= 10; ++j) expect_gauge_point(wide[j], arc[0], "clamped low");
  expect_gauge_point(wide[20], arc[20], "middle");
  for (std::size_t j = 30; j <= 40; ++j) expect_gauge_point(wide[j], arc[40], "clamped high");
  // An arc to the low end is one point repeated.
  for (const Vec2f p : dial_arc_points(c, 100, 0.0, 0.0)) expect_gauge_point(p, arc[0], "empty");
}

TEST(GaugeScale, FractionsTicksAndNeedle) {
  struct Case {
    double v, want;
  };
  for (const Case k : {Case{0, 0}, Case{25, 0.25}, Case{100, 1}, Case{-40, 0}, Case{250, 1}}) {
    EXPECT_DOUBLE_EQ(dial_fraction(k.v, 0, 100), k.want) << k.v;
  }
  for (const double v : {kGaugeNaN, std::numeric_limits<double>::infinity()})
    EXPECT_TRUE(std::isnan(dial_fraction(v, 0, 100)));

  const Vec2f c{0, 0};
  const auto ticks = dial_ticks(c, 100);
  expect_gauge_point(ticks[2].from, {0, -97}, "middle tick, outer end");
  expect_gauge_point(ticks[2].to, {0, -91}, "middle tick, inner end");
  expect_gauge_point(ticks[0].from, {-97 * kGaugeCos30, 97 * kGaugeSin30}, "low tick");
  expect_gauge_point(ticks[4].to, {91 * kGaugeCos30, 91 * kGaugeSin30}, "high tick");
  expect_gauge_point(ticks[1].from, dial_point(c, 97, 150), "quarter tick");

  // Straight up at the middle, with its tail below the centre.
  const ScreenSegment up = dial_needle(c, 100, 0.5);
  expect_gauge_point(up.from, {0, 12}, "tail");
  expect_gauge_point(up.to, {0, -88}, "tip");
  // At the low end the tip points to the lower left and the tail to the upper right.
  const ScreenSegment low = dial_needle(c, 100, 0.0);
  expect_gauge_point(low.to, {-88 * kGaugeCos30, 88 * kGaugeSin30}, "low tip");
  expect_gauge_point(low.from, {12 * kGaugeCos30, -12 * kGaugeSin30}, "low tail");
}

TEST(GaugeScale, EndTextsTakeTheDecimalsOfTheQuarterStep) {
  struct Case {
    double lo, hi;
    const char* lo_text;
    const char* hi_text;
  };
  for (const Case k : {Case{0, 8000, "0", "8000"}, Case{0, 1.2, "0.0", "1.2"},
                       Case{0, 0.02, "0.000", "0.020"}, Case{-4, 4, "-4", "4"},
                       Case{95, 105, "95", "105"}, Case{0, 1e-9, "0.000000", "0.000000"}}) {
    const ScaleEnds ends = dial_scale_ends({200, 150}, 130, k.lo, k.hi);
    EXPECT_EQ(ends.lo.text, k.lo_text) << k.lo << " " << k.hi;
    EXPECT_EQ(ends.hi.text, k.hi_text) << k.lo << " " << k.hi;
  }
  // Centred 11 px outside the arc at its two ends.
  const ScaleEnds ends = dial_scale_ends({200, 150}, 130, 0, 1);
  expect_gauge_point(ends.lo.at, {200 - 141 * kGaugeCos30, 150 + 141 * kGaugeSin30}, "low end");
  expect_gauge_point(ends.hi.at, {200 + 141 * kGaugeCos30, 150 + 141 * kGaugeSin30}, "high end");
}

// "rpm" 0, 2000, 6500.25, NaN, 9000 one second apart with unit "rpm"; "plain" the same
// without calibration; "sine" a period over 0 … 8 s; "flat" 100 throughout.
Dataset gauge_model_session() {
  std::vector<double> sine(9);
  for (std::size_t i = 0; i < sine.size(); ++i)
    sine[i] = std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / 8.0);
  Dataset ds = testing::session_of(9, 1.0,
                                   {{"rpm", {0, 2000, 6500.25, kGaugeNaN, 9000, 0, 0, 0, 0}},
                                    {"plain", {0, 2000, 6500.25, kGaugeNaN, 9000, 0, 0, 0, 0}},
                                    {"sine", sine},
                                    {"flat", std::vector<double>(9, 100.0)}});
  ds.channels[0].cal = ChannelCal{1.0, 0.0, "rpm "};
  return ds;
}

DialPlace gauge_model_place() {
  return dial_place({0, 0, 400, 300}, 1, 0);
}

TEST(GaugeDial, LabelValueTextAndPositions) {
  const Dataset ds = gauge_model_session();
  const DialPlace place = gauge_model_place();
  const PlotCurve rpm = new_plot_curve(0, {}, ds);
  GaugeDial d = gauge_dial(rpm, ds, 2.0, place);
  EXPECT_EQ(d.label, "rpm [rpm]");
  EXPECT_EQ(d.value_text, "6500.250 rpm");
  expect_gauge_point(d.label_at, {200, 3}, "label");
  expect_gauge_point(d.value_at, {200, 168 + 0.55f * 130}, "value");
  EXPECT_EQ(d.lo, 0.0);
  EXPECT_EQ(d.hi, 9000.0);
  EXPECT_EQ(d.ends.lo.text, "0");
  EXPECT_EQ(d.ends.hi.text, "9000");
  EXPECT_NEAR(d.fraction, 6500.25 / 9000.0, 1e-12);
  ASSERT_TRUE(d.needle && d.value_arc);
  expect_gauge_point(d.value_arc->back(),
                     dial_point(place.centre, 130, dial_angle_degrees(d.fraction)),
                     "value arc end");
  expect_gauge_point(d.value_arc->front(), d.scale_arc.front(), "value arc start");

  const PlotCurve plain = new_plot_curve(1, {}, ds);
  d = gauge_dial(plain, ds, 2.0, place);
  EXPECT_EQ(d.label, "plain");
  EXPECT_EQ(d.value_text, "6500.250");

  // A missing value: no value arc or needle, "—", the scale ends still there.
  d = gauge_dial(rpm, ds, 3.0, place);
  EXPECT_EQ(d.value_text, "—");
  EXPECT_FALSE(d.needle);
  EXPECT_FALSE(d.value_arc);
  EXPECT_EQ(d.ends.hi.text, "9000");
}

// Monospace letters 0.6 of the size wide, proportional 0.5, lines 1.25 high.
Vec2f gauge_fake_text_size(std::string_view text, float points, bool monospace) {
  return {static_cast<float>(text.size()) * points * (monospace ? 0.6f : 0.5f), 1.25f * points};
}

// Where the value goes as the cell shrinks: in the scale's opening while it fits there, then
// below the scale and its ends, then smaller, and only then without the ends; in a cell too
// small for any of it, the smallest size cut to the cell, the ends left out.
TEST(GaugeDial, TextsFitTheCellInTheirOrderOfPreference) {
  const Dataset ds = gauge_model_session();
  const PlotCurve rpm = new_plot_curve(0, {}, ds);  // "6500.250 rpm", ends "0" and "9000"
  const struct {
    float width, height;
    bool moved_below;
    float points;
    bool ends;
  } cases[] = {
      {400, 300, false, 12.5f, true},  // the dial's own layout
      {110, 110, true, 12.5f, true},  {110, 84, true, 9.5f, true},
      {110, 70, true, 12.5f, false},  {70, 50, false, 9.5f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    const DialPlace place = dial_place({0, 0, c.width, c.height}, 1, 0);
    GaugeDial d = gauge_dial(rpm, ds, 2.0, place);
    const Vec2f opening = d.value_at;
    fit_dial_texts(d, gauge_fake_text_size);
    EXPECT_EQ(d.value_at.y > opening.y, c.moved_below);
    EXPECT_EQ(d.value_points, c.points);
    EXPECT_EQ(d.ends_shown, c.ends);
    EXPECT_LE(d.value_width, c.width - 4.0f);
    EXPECT_LE(d.label_width, c.width - 4.0f);
  }
}

TEST(GaugeDial, RangeFollowsTheFixedScaleAndTheNeedleRestsAtItsEnds) {
  const Dataset ds = gauge_model_session();
  const DialPlace place = gauge_model_place();
  PlotCurve rpm = new_plot_curve(0, {}, ds);
  rpm.y_mode = CurveYModeFixed{1000, 5000};
  struct Case {
    double cursor, fraction;
    const char* text;
  };
  for (const Case k : {Case{0, 0, "0.000 rpm"}, Case{1, 0.25, "2000.000 rpm"},
                       Case{2, 1, "6500.250 rpm"}, Case{4, 1, "9000.000 rpm"}}) {
    const GaugeDial d = gauge_dial(rpm, ds, k.cursor, place);
    EXPECT_EQ(d.lo, 1000.0);
    EXPECT_EQ(d.hi, 5000.0);
    EXPECT_DOUBLE_EQ(d.fraction, k.fraction) << k.cursor;
    EXPECT_EQ(d.value_text, k.text);
    ASSERT_TRUE(d.needle);
    expect_gauge_point(d.needle->to, dial_needle(place.centre, 130, k.fraction).to, k.text);
  }
  EXPECT_EQ(gauge_dial(rpm, ds, 0, place).ends.lo.text, "1000");
}

// A sine spans −1 … 1: its crest puts the needle at the high end, its zero straight up and its
// trough at the low end. A flat channel is centred on its value.
TEST(GaugeDial, GeneratedSineAndConstantInputs) {
  const Dataset ds = gauge_model_session();
  const DialPlace place = gauge_model_place();
  const PlotCurve sine = new_plot_curve(2, {}, ds);
  struct Case {
    double cursor, fraction;
    const char* text;
  };
  for (const Case k : {Case{2, 1, "1.000"}, Case{4, 0.5, "0.000"}, Case{6, 0, "-1.000"}}) {
    const GaugeDial d = gauge_dial(sine, ds, k.cursor, place);
    EXPECT_NEAR(d.lo, -1.0, 1e-12);
    EXPECT_NEAR(d.hi, 1.0, 1e-12);
    EXPECT_NEAR(d.fraction, k.fraction, 1e-9) << k.cursor;
    EXPECT_EQ(d.value_text, k.text);
    EXPECT_EQ(d.ends.lo.text, "-1.0");
    EXPECT_EQ(d.ends.hi.text, "1.0");
  }
  const GaugeDial up = gauge_dial(sine, ds, 4.0, place);
  EXPECT_NEAR(up.needle->to.x, place.centre.x, 1e-3f);

  const PlotCurve flat = new_plot_curve(3, {}, ds);
  const GaugeDial d = gauge_dial(flat, ds, 5.0, place);
  EXPECT_EQ(d.lo, 95.0);
  EXPECT_EQ(d.hi, 105.0);
  EXPECT_DOUBLE_EQ(d.fraction, 0.5);
  EXPECT_EQ(d.value_text, "100.000");
  EXPECT_EQ(d.ends.lo.text, "95");
  EXPECT_EQ(d.ends.hi.text, "105");
}

// A curve whose channel is gone has an empty label and reads its kept values, if any.
TEST(GaugeDial, ChannelGoneKeepsTheCurvesValues) {
  Dataset ds = gauge_model_session();
  ds.channels[1].cal = ChannelCal{1.0, 1000.0, "kW"};
  PlotCurve shifted = new_plot_curve(1, {}, ds);  // calibrated values kept in the curve
  PlotCurve rpm = new_plot_curve(0, {}, ds);      // raw values shown: nothing kept
  shifted.channel = rpm.channel = 40;
  const DialPlace place = gauge_model_place();
  const GaugeDial kept = gauge_dial(shifted, ds, 2.0, place);
  EXPECT_EQ(kept.label, "");
  EXPECT_EQ(kept.value_text, "7500.250");  // no unit without the channel
  EXPECT_EQ(kept.hi, 10000.0);
  const GaugeDial none = gauge_dial(rpm, ds, 2.0, place);
  EXPECT_EQ(none.value_text, "—");
  EXPECT_FALSE(none.needle);
}

}  // namespace
}  // namespace vexo
