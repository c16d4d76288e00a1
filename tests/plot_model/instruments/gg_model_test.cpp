// The G-G diagram's model on generated inputs: the cloud of constant and sine channels, its
// thinning and period, when the cache is rebuilt, the scale and its rings, the geometry, the
// tail before the cursor and the value lines.

#include "plot_model/instruments/gg_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "plot_model/common/curve_display.h"
#include "plot_model/common/plot_window.h"
#include "plot_view/frame_testing.h"
#include "plot_view/plot_testing.h"

namespace vexo {
namespace {

constexpr double kGgNaN = std::numeric_limits<double>::quiet_NaN();

PlotCurve gg_test_curve(const Dataset& ds, std::size_t channel) {
  PlotCurve c;
  c.channel = channel;
  refresh_curve_cache(c, ds);
  return c;
}

// A G-G window on the first two channels of the session.
PlotWindow gg_test_window(const Dataset& ds) {
  PlotWindow w =
      new_plot_window(3, "gg", {gg_test_curve(ds, 0), gg_test_curve(ds, 1)}, YLayoutLanes{});
  w.kind = PlotKind::Gg;
  return w;
}

std::vector<double> gg_test_wave(std::size_t n, double dt, double phase) {
  std::vector<double> v(n);
  for (std::size_t i = 0; i < n; ++i) {
    v[i] = std::sin(2.0 * std::numbers::pi * 0.5 * static_cast<double>(i) * dt + phase);
  }
  return v;
}

TEST(GgNiceCeiling, OneTwoFiveTimesAPowerOfTen) {
  struct Case {
    double v, want;
  };
  for (const Case k :
       {Case{1.32, 2}, Case{1, 1}, Case{2, 2}, Case{2.01, 5}, Case{5, 5}, Case{5.1, 10},
        Case{0.3, 0.5}, Case{0.5, 0.5}, Case{0.07, 0.1}, Case{1000, 1000}, Case{1001, 2000},
        Case{0.000001, 0.000001}, Case{0, 1}, Case{-3, 1}, Case{kGgNaN, 1},
        Case{std::numeric_limits<double>::infinity(), 1},
        Case{std::numeric_limits<double>::denorm_min(), 1}}) {
    EXPECT_DOUBLE_EQ(nice_ceiling(k.v), k.want) << k.v;
  }
}

TEST(GgScale, SetMaximumElseTheCloudRoundedUp) {
  const std::vector<GgPointCache::Point> cloud{{0.2f, -1.32f}, {0.9f, 0.1f}};
  EXPECT_DOUBLE_EQ(gg_scale(1.5, cloud), 1.5);
  EXPECT_DOUBLE_EQ(gg_scale(0.0, cloud), 2.0);
  EXPECT_DOUBLE_EQ(gg_scale(-3.0, cloud), 2.0);
  EXPECT_DOUBLE_EQ(gg_scale(0.0, {}), 0.000001);
  const std::vector<GgPointCache::Point> big{{12.0f, 3.0f}};
  EXPECT_DOUBLE_EQ(gg_scale(0.0, big), 20.0);
  // A maximum that cannot be drawn is left for the automatic scale.
  EXPECT_DOUBLE_EQ(gg_scale(std::numeric_limits<double>::infinity(), cloud), 2.0);
  EXPECT_DOUBLE_EQ(gg_scale(kGgNaN, cloud), 2.0);
}

TEST(GgRings, StepOfAThirdOfTheScaleWithItsDecimals) {
  struct Case {
    double scale;
    std::vector<double> values;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {2.0, {1, 2}, {"1", "2"}},
      {1.5, {0.5, 1.0, 1.5}, {"0.5", "1.0", "1.5"}},
      {1.0, {0.5, 1.0}, {"0.5", "1.0"}},
      {10.0, {5, 10}, {"5", "10"}},
      {0.02, {0.01, 0.02}, {"0.01", "0.02"}},
      {20.0, {10, 20}, {"10", "20"}},
  };
  for (const Case& k : cases) {
    const auto rings = gg_rings(k.scale);
    ASSERT_EQ(rings.size(), k.values.size()) << k.scale;
    for (std::size_t i = 0; i < rings.size(); ++i) {
      EXPECT_NEAR(rings[i].value, k.values[i], 1e-12) << k.scale;
      EXPECT_EQ(rings[i].label, k.labels[i]) << k.scale;
    }
  }
  // A scale too small for its step to be a normal number: the step is 1, beyond the scale.
  EXPECT_TRUE(gg_rings(1e-310).empty());
}

TEST(GgGeometry, RadiusCentreAndAxesDirections) {
  const GgGeometry g = gg_geometry(100, 50, 400, 300, 2.0);
  EXPECT_FLOAT_EQ(g.centre.x, 300);
  EXPECT_FLOAT_EQ(g.centre.y, 200);
  EXPECT_FLOAT_EQ(g.radius, 128);
  EXPECT_FLOAT_EQ(g.per_unit, 64);
  const GgPoint2 p = g.at(1.0, 0.5);  // X to the right, Y upward
  EXPECT_FLOAT_EQ(p.x, 364);
  EXPECT_FLOAT_EQ(p.y, 168);
  // A view 80 points high still has a radius of 30.
  EXPECT_FLOAT_EQ(gg_geometry(0, 0, 500, 80, 1.0).radius, 30);
  EXPECT_FLOAT_EQ(gg_geometry(0, 0, 10, 10, 1.0).radius, 30);
}

TEST(GgPeriod, SessionSpanOrTheFollowedZoomClipped) {
  const Dataset ds = testing::session_of(11, 1.0, {});  // 0 … 10 s
  struct Case {
    const char* what;
    bool follow;
    std::optional<GgPeriod> linked;
    double start, end;
  };
  const Case cases[] = {
      {"no zoom", true, std::nullopt, 0, 10},
      {"zoom inside", true, GgPeriod{2, 5}, 2, 5},
      {"zoom wider than the session", true, GgPeriod{-4, 30}, 0, 10},
      {"not following", false, GgPeriod{2, 5}, 0, 10},
      {"empty zoom", true, GgPeriod{5, 5}, 0, 10},
      {"reversed zoom", true, GgPeriod{6, 2}, 0, 10},
      {"zoom after the session", true, GgPeriod{20, 30}, 20, 10},
  };
  for (const Case& k : cases) {
    const GgPeriod p = gg_period(ds, k.follow, k.linked);
    EXPECT_EQ(p.start, k.start) << k.what;
    EXPECT_EQ(p.end, k.end) << k.what;
  }
  for (const Dataset& bare : {testing::session_of(0, 1.0, {}), testing::session_of(1, 1.0, {})}) {
    const GgPeriod p = gg_period(bare, true, GgPeriod{2, 5});
    EXPECT_EQ(p.start, 2);  // (0, 1) clipped: nothing is left
    EXPECT_EQ(p.end, 1);
    EXPECT_EQ(session_period(bare).start, 0);
    EXPECT_EQ(session_period(bare).end, 1);
  }
}

TEST(GgCloud, SameTimeBaseKeepsEveryFinitePair) {
  const std::vector<double> x{0.5, kGgNaN, 1.0, -0.25, 2.0, 0.0};
  const std::vector<double> y{1.0, 2.0, kGgNaN, 0.75, -1.5, 0.0};
  const Dataset ds = testing::session_of(6, 0.1, {{"x", x}, {"y", y}});
  const auto points = gg_cloud_points(curve_samples(gg_test_curve(ds, 0), ds),
                                      curve_samples(gg_test_curve(ds, 1), ds), session_period(ds));
  ASSERT_EQ(points.size(), 4u);
  const float want[4][2] = {{0.5f, 1.0f}, {-0.25f, 0.75f}, {2.0f, -1.5f}, {0.0f, 0.0f}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(points[i].x, want[i][0]) << i;
    EXPECT_EQ(points[i].y, want[i][1]) << i;
  }
}

TEST(GgCloud, ThinningStepKeepsTheCloudBelowFortyThousand) {
  struct Case {
    std::size_t samples, step, points;
  };
  for (const Case k : {Case{100, 1, 100}, Case{39999, 1, 39999}, Case{40000, 2, 20000},
                       Case{50000, 2, 25000}, Case{60001, 3, 20001}}) {
    EXPECT_EQ(gg_thinning_step(k.samples), k.step) << k.samples;
    const Dataset ds = testing::session_of(
        k.samples, 0.001, {{"x", testing::ramp(k.samples)}, {"y", testing::ramp(k.samples)}});
    const auto points =
        gg_cloud_points(curve_samples(gg_test_curve(ds, 0), ds),
                        curve_samples(gg_test_curve(ds, 1), ds), session_period(ds));
    ASSERT_EQ(points.size(), k.points) << k.samples;
    EXPECT_EQ(points[1].x, static_cast<float>(k.step)) << k.samples;
    EXPECT_EQ(points[1].x, points[1].y) << k.samples;
  }
}

TEST(GgCloud, SineYOnItsOwnSlowerBaseIsInterpolatedAtTheXTimes) {
  // X: sine at 100 Hz over 4 s; Y: cosine at 10 Hz over 1 … 3 s only.
  Dataset ds = testing::session_of(401, 0.01, {{"lat", gg_test_wave(401, 0.01, 0.0)}});
  Channel y;
  y.name = "lon";
  std::vector<double> ty;
  for (int i = 10; i <= 30; ++i) ty.push_back(0.1 * i);
  for (const double t : ty) y.values.push_back(std::cos(std::numbers::pi * t));
  y.time = to_samples(ty);
  ds.channels.push_back(y);
  const auto points = gg_cloud_points(curve_samples(gg_test_curve(ds, 0), ds),
                                      curve_samples(gg_test_curve(ds, 1), ds), session_period(ds));
  // Only the X samples within the Y channel's span pair up: 1.00 … 3.00 s.
  ASSERT_EQ(points.size(), 201u);
  for (std::size_t k = 0; k < points.size(); ++k) {
    const double t = 1.0 + 0.01 * static_cast<double>(k);
    const std::size_t seg =
        std::min<std::size_t>(static_cast<std::size_t>((t - 1.0) / 0.1 + 1e-9), 19);
    const double t0 = ty[seg], t1 = ty[seg + 1];
    const double want = y.values[seg] + (y.values[seg + 1] - y.values[seg]) * (t - t0) / (t1 - t0);
    EXPECT_NEAR(points[k].y, want, 1e-6) << t;
    EXPECT_NEAR(points[k].x, std::sin(std::numbers::pi * t), 1e-6) << t;
  }
}

TEST(GgCloud, PeriodBoundsAndAPeriodOutsideTheSession) {
  const Dataset ds =
      testing::session_of(11, 1.0, {{"x", testing::ramp(11)}, {"y", testing::ramp(11)}});
  const CurveSamples sx = curve_samples(gg_test_curve(ds, 0), ds);
  const CurveSamples sy = curve_samples(gg_test_curve(ds, 1), ds);
  const auto inside = gg_cloud_points(sx, sy, {2.0, 5.0});
  ASSERT_EQ(inside.size(), 4u);  // 2, 3, 4 and 5 s: both ends included
  EXPECT_EQ(inside.front().x, 2.0f);
  EXPECT_EQ(inside.back().x, 5.0f);
  EXPECT_TRUE(gg_cloud_points(sx, sy, gg_period(ds, true, GgPeriod{20, 30})).empty());
  EXPECT_TRUE(gg_cloud_points(sx, sy, gg_period(ds, true, GgPeriod{-9, -3})).empty());
  // Values beyond a float's range would make an infinite point; they are left out.
  const Dataset huge = testing::session_of(3, 1.0, {{"x", {1e300, 1, 2}}, {"y", {1, 1, 1}}});
  EXPECT_EQ(gg_cloud_points(curve_samples(gg_test_curve(huge, 0), huge),
                            curve_samples(gg_test_curve(huge, 1), huge), session_period(huge))
                .size(),
            2u);
}

TEST(GgCache, RebuiltOnlyWhenItsKeyChanges) {
  Dataset ds = testing::session_of(200, 0.01,
                                   {{"acc_y", gg_test_wave(200, 0.01, 0.0)},
                                    {"acc_x", gg_test_wave(200, 0.01, 1.0)},
                                    {"other", gg_test_wave(200, 0.01, 2.0)}});
  PlotWindow w = gg_test_window(ds);
  FrameContext ctx;
  EXPECT_TRUE(refresh_gg_points(w, ctx, ds));
  ASSERT_TRUE(w.gg_points);
  EXPECT_EQ(w.gg_points->points.size(), 200u);
  EXPECT_FALSE(refresh_gg_points(w, ctx, ds));

  // The zoom of the time windows, followed.
  ctx.shared_range = XRange{0.5, 1.0};
  EXPECT_TRUE(refresh_gg_points(w, ctx, ds));
  EXPECT_EQ(w.gg_points->points.size(), 51u);
  EXPECT_FALSE(refresh_gg_points(w, ctx, ds));
  w.settings.gg.gg_follow = false;
  EXPECT_TRUE(refresh_gg_points(w, ctx, ds));
  EXPECT_EQ(w.gg_points->points.size(), 200u);

  // Another Y channel.
  w.curves[1] = gg_test_curve(ds, 2);
  EXPECT_TRUE(refresh_gg_points(w, ctx, ds));
  EXPECT_EQ(w.gg_points->y_channel, 2u);

  // A filter on X keeps the length; with the maximum left as it was, only the data version
  // tells the cloud is out of date.
  const float before = w.gg_points->points[10].x;
  const double max_before = w.curves[0].full_max;
  w.curves[0].filter = FilterMovingAverage{100.0};
  refresh_curve_cache(w.curves[0], ds);
  w.curves[0].full_max = max_before;
  EXPECT_TRUE(refresh_gg_points(w, ctx, ds));
  EXPECT_NE(w.gg_points->points[10].x, before);
  EXPECT_FALSE(refresh_gg_points(w, ctx, ds));

  // A window with a single curve keeps no cloud to rebuild.
  PlotWindow one = gg_test_window(ds);
  one.curves.pop_back();
  EXPECT_FALSE(refresh_gg_points(one, ctx, ds));
  EXPECT_FALSE(one.gg_points);
}

TEST(GgCache, ChangeStampFollowsLengthAndBothMaxima) {
  const Dataset ds = testing::session_of(4, 1.0, {{"x", {1, 2, 3, 4}}, {"y", {1, 5, 2, 0}}});
  PlotCurve x = gg_test_curve(ds, 0);
  PlotCurve y = gg_test_curve(ds, 1);
  const std::uint64_t s0 = gg_change_stamp(x, y, ds);
  EXPECT_EQ(s0, 4u ^ std::bit_cast<std::uint64_t>(4.0) ^ std::bit_cast<std::uint64_t>(5.0));
  y.full_max = 6.0;
  EXPECT_NE(gg_change_stamp(x, y, ds), s0);
  GgPointCache a = gg_cache_key(x, y, ds, {0.0, 3.0});
  GgPointCache b = a;
  EXPECT_TRUE(gg_same_key(a, b));
  b.end = std::nextafter(3.0, 4.0);
  EXPECT_FALSE(gg_same_key(a, b));
  b = a;
  b.y_version += 1;
  EXPECT_FALSE(gg_same_key(a, b));
  b = a;
  b.start = -0.0;  // compared bit for bit: −0 is another period start than 0
  EXPECT_FALSE(gg_same_key(a, b));
}

TEST(GgTail, LastSecondAndAHalfOnTheXSamplesWithoutShifts) {
  // X every 0.5 s, Y every 1 s on its own base.
  Dataset ds = testing::session_of(11, 0.5, {{"x", {0, 1, 2, 3, 4, 5, kGgNaN, 7, 8, 9, 10}}});
  Channel y;
  y.name = "y";
  y.time = Samples{0, 1, 2, 3, 4, 5};
  y.values = {0, 10, 20, 30, 40, 50};
  ds.channels.push_back(y);
  PlotCurve cx = gg_test_curve(ds, 0);
  PlotCurve cy = gg_test_curve(ds, 1);
  cx.shift_x = 0.5;  // ignored by the tail
  cy.shift_x = -2.0;
  const GgGeometry g{{100, 100}, 50, 2};
  const auto tail = gg_tail_points(curve_samples(cx, ds), curve_samples(cy, ds), 4.0, g);
  // X samples at 2.5 … 4.0 s: 5, (NaN), 7, 8; Y nearest at 2.5 (tie: 2 s), 3.5 (3 s), 4 s.
  ASSERT_EQ(tail.size(), 3u);
  EXPECT_FLOAT_EQ(tail[0].x, 110);
  EXPECT_FLOAT_EQ(tail[0].y, 60);
  EXPECT_FLOAT_EQ(tail[1].x, 114);
  EXPECT_FLOAT_EQ(tail[1].y, 40);
  EXPECT_FLOAT_EQ(tail[2].x, 116);
  EXPECT_FLOAT_EQ(tail[2].y, 20);
  EXPECT_FALSE(gg_tail_point(curve_samples(cx, ds), curve_samples(cy, ds), 6, g));
  EXPECT_FALSE(gg_tail_point(curve_samples(cx, ds), curve_samples(cy, ds), 99, g));

  // After the end of the data: the last samples within 1.5 s of the cursor, none beyond.
  EXPECT_EQ(gg_tail_points(curve_samples(cx, ds), curve_samples(cy, ds), 5.4, g).size(), 3u);
  EXPECT_TRUE(gg_tail_points(curve_samples(cx, ds), curve_samples(cy, ds), 9.0, g).empty());
  EXPECT_TRUE(gg_tail_points(curve_samples(cx, ds), curve_samples(cy, ds), -1.0, g).empty());
}

TEST(GgValueLine, LabelEqualsThreeDecimals) {
  Dataset ds = testing::session_of(2, 1.0, {{"acc_y", {0, 1}}});
  ds.channels[0].cal = ChannelCal{1.0, 0.0, "g"};
  PlotCurve c = gg_test_curve(ds, 0);
  EXPECT_EQ(gg_value_line(ds, c, 1.23456), "acc_y [g] = 1.235");
  EXPECT_EQ(gg_value_line(ds, c, kGgNaN), "acc_y [g] = NaN");
  EXPECT_EQ(gg_value_line(ds, c, -std::numeric_limits<double>::infinity()), "acc_y [g] = NaN");
  c.channel = 7;
  EXPECT_EQ(gg_value_line(ds, c, -0.5), " = -0.500");
}

}  // namespace
}  // namespace vexo
