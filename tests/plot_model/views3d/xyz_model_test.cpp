// The XYZ plot's model: the points built from two or three curves (stride, period, ranges,
// normalisation, samples left out), the rebuild key, the projection and box, the drag and
// wheel bounds, the cursor ring, the pick of a point, and the texts.

#include "plot_model/views3d/xyz_model.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "plot_model/common/curve_display.h"
#include "plot_model/common/frame_context.h"
#include "plot_model/common/plot_window.h"
#include "plot_view/plot_testing.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

constexpr double kXyzmNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kXyzmInf = std::numeric_limits<double>::infinity();

// An XYZ window on the session's channels: X, then the curve list (Y, Z).
PlotWindow xyzm_window(const Dataset& ds, std::size_t x, std::vector<std::size_t> curves) {
  PlotWindow w = new_plot_window(3, "xyz", {}, YLayoutOverlay{});
  w.kind = PlotKind::Xyz;
  w.xy_x_curves.push_back(new_plot_curve(x, {}, ds));
  for (const std::size_t c : curves) w.curves.push_back(new_plot_curve(c, {}, ds));
  return w;
}

const XyzCache& xyzm_built(PlotWindow& w, const Dataset& ds, const FrameContext& ctx = {}) {
  refresh_xyz_cache(w, ctx, ds);
  EXPECT_TRUE(w.view_caches.xyz.has_value());
  return *w.view_caches.xyz;
}

std::vector<double> xyzm_times(const XyzCache& c) {
  return c.times;
}

TEST(XyzModelBuild, SingleSampleSitsAtTheCentreOfPaddedRanges) {
  const Dataset ds = testing::session_of(1, 1.0, {{"x", {100.0}}, {"y", {2.0}}, {"z", {-40.0}}});
  PlotWindow w = xyzm_window(ds, 0, {1, 2});
  const XyzCache& c = xyzm_built(w, ds);
  ASSERT_EQ(c.points.size(), 1u);
  EXPECT_EQ(c.points[0], (XyzPoint{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(c.x_range, (std::pair{95.0, 105.0}));  // 5 % of 100
  EXPECT_EQ(c.y_range, (std::pair{1.5, 2.5}));     // at least 0.5
  EXPECT_EQ(c.z_range, (std::pair{-42.0, -38.0}));
  EXPECT_TRUE(c.has_z);
  EXPECT_EQ(c.key.z_channel, std::optional<std::size_t>(2));
}

TEST(XyzModelBuild, WithoutZEveryPointLiesAtMidHeight) {
  const Dataset ds = testing::session_of(5, 1.0, {{"x", testing::ramp(5)}, {"y", {4, 3, 2, 1, 0}}});
  PlotWindow w = xyzm_window(ds, 0, {1});
  const XyzCache& c = xyzm_built(w, ds);
  ASSERT_EQ(c.points.size(), 5u);
  EXPECT_FALSE(c.has_z);
  EXPECT_FALSE(c.key.z_channel.has_value());
  EXPECT_EQ(c.z_range, (std::pair{-0.5, 0.5}));
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(c.points[i].z, 0.0f);
    EXPECT_FLOAT_EQ(c.points[i].x, static_cast<float>(i) / 4.0f - 0.5f);
    EXPECT_FLOAT_EQ(c.points[i].y, 0.5f - static_cast<float>(i) / 4.0f);
  }
  EXPECT_EQ(xyzm_times(c), testing::ramp(5));
}

// Missing X, Y or Z values leave their sample out; the ranges come from the kept ones only.
TEST(XyzModelBuild, SamplesWithAValueThatIsNotFiniteAreLeftOut) {
  const Dataset ds = testing::session_of(6, 1.0,
                                         {{"x", {0, kXyzmNaN, 2, 3, 4, 1000}},
                                          {"y", {0, 1, kXyzmInf, 3, 4, kXyzmNaN}},
                                          {"z", {0, 1, 2, kXyzmNaN, 8, 9}}});
  PlotWindow w = xyzm_window(ds, 0, {1, 2});
  const XyzCache& c = xyzm_built(w, ds);
  EXPECT_EQ(xyzm_times(c), (std::vector<double>{0, 4}));
  EXPECT_EQ(c.x_range, (std::pair{0.0, 4.0}));
  EXPECT_EQ(c.z_range, (std::pair{0.0, 8.0}));
  ASSERT_EQ(c.points.size(), 2u);
  EXPECT_EQ(c.points[0], (XyzPoint{-0.5f, -0.5f, -0.5f}));
  EXPECT_EQ(c.points[1], (XyzPoint{0.5f, 0.5f, 0.5f}));
}

// Y and Z on time bases of their own are read at the X stamps by straight-line interpolation;
// past their last stamp they have no value. A Z list shorter than a shared base gives z = 0.
TEST(XyzModelBuild, AxesOnOtherTimeBasesAreInterpolatedAtTheXStamps) {
  Dataset ds = testing::session_of(5, 1.0,
                                   {{"x", testing::ramp(5)},
                                    {"y", {0.0, 20.0, 40.0}},
                                    {"z", {5.0, 7.0, 9.0}},
                                    {"short", {1.0, 3.0}}});
  ds.channels[1].time = Samples{0.0, 2.0, 3.0};
  PlotWindow w = xyzm_window(ds, 0, {1});
  const XyzCache& two = xyzm_built(w, ds);
  // y: 0, 10, 20, 40 at t = 0 … 3; nothing at t = 4.
  ASSERT_EQ(xyzm_times(two), (std::vector<double>{0, 1, 2, 3}));
  EXPECT_EQ(two.y_range, (std::pair{0.0, 40.0}));
  EXPECT_FLOAT_EQ(two.points[1].y, 10.0f / 40.0f - 0.5f);
  EXPECT_FLOAT_EQ(two.points[2].y, 0.0f);

  PlotWindow shared = xyzm_window(ds, 0, {2, 3});  // z ("short") on the X base, two values
  const XyzCache& c = xyzm_built(shared, ds);
  EXPECT_EQ(xyzm_times(c), (std::vector<double>{0, 1, 2}));  // "z" has three values
  EXPECT_EQ(c.z_range, (std::pair{0.0, 3.0}));               // 1, 3, then 0 past its end
  EXPECT_FLOAT_EQ(c.points[2].z, -0.5f);
}

// The sample step is ⌊count / 60000⌋, so fewer than 120,000 points remain.
TEST(XyzModelBuild, LongSeriesAreStridedBelowTwiceTheStrideUnit) {
  struct Case {
    std::size_t samples, stride, points;
  };
  for (const Case k : {Case{119999, 1, 119999}, Case{120000, 2, 60000}, Case{150001, 2, 75001},
                       Case{1000000, 16, 62500}}) {
    SCOPED_TRACE(k.samples);
    XyzAxisSamples axis;
    const std::vector<double> t = testing::ramp(k.samples, 0.01);
    axis.times = t;
    axis.values = t;
    const XyzCache c = build_xyz_cache(axis, axis, std::nullopt, XyzKey{});
    ASSERT_EQ(c.points.size(), k.points);
    EXPECT_LT(c.points.size(), 2 * kXyzStrideUnit);
    EXPECT_DOUBLE_EQ(c.times[1], t[k.stride]);
    EXPECT_DOUBLE_EQ(c.times.back(), t[(k.points - 1) * k.stride]);
  }
}

// The period counts the stamps below its start and those at or below its end; following the
// zoom without a linked period, or not following it, uses the whole series.
TEST(XyzModelBuild, FollowRestrictsThePointsToTheLinkedPeriod) {
  const Dataset ds =
      testing::session_of(10, 1.0, {{"x", testing::ramp(10)}, {"y", testing::ramp(10)}});
  struct Case {
    bool follow;
    std::optional<XRange> linked;
    std::vector<double> times;
  };
  const std::vector<Case> cases = {
      {true, XRange{2.0, 5.0}, {2, 3, 4, 5}},
      {true, XRange{2.5, 4.5}, {3, 4}},
      {true, XRange{5.0, 2.0}, {}},  // reversed: no sample
      {true, std::nullopt, testing::ramp(10)},
      {false, XRange{2.0, 5.0}, testing::ramp(10)},
  };
  for (const Case& k : cases) {
    PlotWindow w = xyzm_window(ds, 0, {1});
    FrameContext ctx;
    w.settings.xyz.xyz_follow = k.follow;
    ctx.shared_range = k.linked;
    const XyzCache& c = xyzm_built(w, ds, ctx);
    EXPECT_EQ(xyzm_times(c), k.times);
    const bool bounded = k.follow && k.linked;
    EXPECT_EQ(c.key.period_start, bounded ? k.linked->lo : -kXyzmInf);
    EXPECT_EQ(c.key.period_end, bounded ? k.linked->hi : kXyzmInf);
  }
}

TEST(XyzModelBuild, AnEmptyPeriodGivesNoPointAndTheUnitRanges) {
  const Dataset ds =
      testing::session_of(3, 1.0, {{"x", {kXyzmNaN, kXyzmNaN, kXyzmNaN}}, {"y", testing::ramp(3)}});
  PlotWindow w = xyzm_window(ds, 0, {1, 1});
  const XyzCache& c = xyzm_built(w, ds);
  EXPECT_TRUE(c.points.empty());
  EXPECT_EQ(c.x_range, (std::pair{0.0, 1.0}));
  EXPECT_EQ(c.z_range, (std::pair{0.0, 1.0}));
}

// A curve whose channel is gone has no values: no point, and nothing read out of bounds.
TEST(XyzModelBuild, AChannelOutsideTheSessionGivesNoPoint) {
  const Dataset ds = testing::session_of(3, 1.0, {{"x", testing::ramp(3)}});
  PlotWindow w = xyzm_window(ds, 0, {7});
  EXPECT_TRUE(xyzm_built(w, ds).points.empty());
}

// [SECTION] When the points are rebuilt

TEST(XyzModelKey, PointsAreRebuiltOnAKeyChangeOnlyAndClearedWithoutAxes) {
  Dataset ds = testing::session_of(
      4, 1.0, {{"x", testing::ramp(4)}, {"y", testing::ramp(4)}, {"z", {1, 2, 3, 4}}});
  PlotWindow w = xyzm_window(ds, 0, {1});
  FrameContext ctx;
  EXPECT_TRUE(refresh_xyz_cache(w, ctx, ds));
  EXPECT_FALSE(refresh_xyz_cache(w, ctx, ds));

  w.curves.push_back(new_plot_curve(2, {}, ds));
  EXPECT_TRUE(refresh_xyz_cache(w, ctx, ds));
  EXPECT_TRUE(w.view_caches.xyz->has_z);

  ctx.shared_range = XRange{1.0, 2.0};  // followed by default
  EXPECT_TRUE(refresh_xyz_cache(w, ctx, ds));
  EXPECT_EQ(w.view_caches.xyz->points.size(), 2u);
  w.settings.xyz.xyz_follow = false;
  EXPECT_TRUE(refresh_xyz_cache(w, ctx, ds));
  EXPECT_EQ(w.view_caches.xyz->points.size(), 4u);

  w.xy_x_curves.clear();
  EXPECT_TRUE(refresh_xyz_cache(w, ctx, ds));
  EXPECT_FALSE(w.view_caches.xyz.has_value());
  EXPECT_FALSE(refresh_xyz_cache(w, ctx, ds));
}

// Channel, length and period stay the same, yet the values changed: a calibration set on the
// Y channel, then a filter on the X curve, each reach the points at once.
TEST(XyzModelKey, ACalibrationOrFilterChangeRebuildsThePoints) {
  Dataset ds = testing::session_of(3, 1.0, {{"x", testing::ramp(3)}, {"y", {1, 2, 3}}});
  PlotWindow w = xyzm_window(ds, 0, {1});
  FrameContext ctx;
  ASSERT_TRUE(refresh_xyz_cache(w, ctx, ds));
  EXPECT_EQ(w.view_caches.xyz->y_range, (std::pair{1.0, 3.0}));

  ds.channels[1].cal = ChannelCal{10.0, 0.0, "bar"};
  refresh_curve_cache(w.curves[0], ds);
  EXPECT_TRUE(refresh_xyz_cache(w, ctx, ds));
  EXPECT_EQ(w.view_caches.xyz->y_range, (std::pair{10.0, 30.0}));

  const std::uint64_t before = w.view_caches.xyz->key.x_version;
  w.xy_x_curves[0].filter = FilterMovingAverage{3000.0};
  refresh_curve_cache(w.xy_x_curves[0], ds);
  EXPECT_TRUE(refresh_xyz_cache(w, ctx, ds));
  EXPECT_NE(w.view_caches.xyz->key.x_version, before);
}

// [SECTION] Projection and box

TEST(XyzModelProjection, KnownPointsLandWhereTheRotationPutsThem) {
  constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
  // Rectangle at (100, 50), 400 × 300: centre (300, 200), scale 0.52 × 300 × 2 = 312.
  struct Case {
    float yaw, pitch;
    bool persp;
    XyzPoint q;
    float du, dup;  // expected offsets from the centre, in box units (× scale)
  };
  const Case cases[] = {
      {0, 0, false, {0.5f, 0, 0}, 0.5f, 0},        // X runs right
      {0, 0, false, {0, 0, 0.5f}, 0, 0.5f},        // Z runs up
      {0, 0, false, {0, 0.5f, 0}, 0, 0},           // Y runs away from the viewer
      {kHalfPi, 0, false, {0, 0.5f, 0}, 0.5f, 0},  // a quarter turn brings Y to the right
      {kHalfPi, 0, false, {0.5f, 0, 0}, 0, 0},     // and X away
      {0, kHalfPi, false, {0, 0.5f, 0}, 0, 0.5f},  // tilted fully, Y runs up
      {0, kHalfPi, false, {0, 0, 0.5f}, 0, 0},     // and Z away
      // Perspective: depth = −y here, k = 2.6 / (depth + 2.6), within 0.3 … 3.
      {0, 0, true, {0.5f, 0.5f, 0}, 0.5f * 2.6f / 2.1f, 0},
      {0, 0, true, {0.5f, -0.5f, 0}, 0.5f * 2.6f / 3.1f, 0},
      {0, 0, true, {0.5f, 2.0f, 0}, 0.5f * 3.0f, 0},
      {0, 0, true, {0.5f, -10.0f, 0}, 0.5f * 0.3f, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<float>{k.yaw, k.pitch, k.q.x, k.q.y, k.q.z}));
    const XyzProjection p = xyz_projection(k.yaw, k.pitch, 2.0f, k.persp, 100, 50, 400, 300);
    const XyzScreen s = xyz_project(p, k.q);
    EXPECT_NEAR(s.x, 300.0f + 312.0f * k.du, 1e-3f);
    EXPECT_NEAR(s.y, 200.0f - 312.0f * k.dup, 1e-3f);
  }
}

TEST(XyzModelProjection, TheBoxEdgesJoinNeighbouringCornersOnce) {
  std::set<std::pair<int, int>> seen;
  for (const auto& [a, b] : kXyzBoxEdges) {
    const XyzPoint p = kXyzBoxCorners[a], q = kXyzBoxCorners[b];
    const int differing = (p.x != q.x) + (p.y != q.y) + (p.z != q.z);
    EXPECT_EQ(differing, 1) << a << "–" << b;
    EXPECT_TRUE(seen.insert({std::min(a, b), std::max(a, b)}).second) << a << "–" << b;
  }
  // The labelled edges: X along c0–c1, Y along c1–c2, Z up c0–c4.
  EXPECT_NE(kXyzBoxCorners[0].x, kXyzBoxCorners[1].x);
  EXPECT_NE(kXyzBoxCorners[1].y, kXyzBoxCorners[2].y);
  EXPECT_LT(kXyzBoxCorners[0].z, kXyzBoxCorners[4].z);
}

// Dragging turns by 0.01 rad a point; the pitch stops at ±1.55, the yaw never wraps; the
// wheel scales by exp(0.002 × dy) between 0.2 and 10.
TEST(XyzModelProjection, DragAndWheelKeepPitchAndZoomInBounds) {
  float yaw = 0.7f, pitch = 0.42f;
  xyz_rotate(yaw, pitch, 1000.0f, 1000.0f);
  EXPECT_FLOAT_EQ(yaw, 10.7f);
  EXPECT_FLOAT_EQ(pitch, 1.55f);
  xyz_rotate(yaw, pitch, -50.0f, -5000.0f);
  EXPECT_FLOAT_EQ(yaw, 10.2f);
  EXPECT_FLOAT_EQ(pitch, -1.55f);
  xyz_rotate(yaw, pitch, 0.0f, 10.0f);
  EXPECT_FLOAT_EQ(pitch, -1.45f);

  struct Case {
    float from, dy, to;
  };
  for (const Case k : {Case{1.0f, 50.0f, std::exp(0.1f)}, Case{1.0f, -50.0f, std::exp(-0.1f)},
                       Case{1.0f, 0.0f, 1.0f}, Case{9.0f, 1e4f, 10.0f}, Case{0.5f, -1e4f, 0.2f},
                       Case{25.0f, 0.0f, 25.0f}}) {
    float zoom = k.from;
    xyz_wheel_zoom(zoom, k.dy);
    EXPECT_FLOAT_EQ(zoom, k.to) << k.from << " " << k.dy;
  }
}

// A layout may hold any number: the view draws with the bounds the drag and wheel keep.
TEST(XyzModelProjection, SettingsFromALayoutAreBroughtWithinBounds) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::array<float, 3> in, out;  // yaw, pitch, zoom
  };
  for (const Case& k : {Case{{7.0f, 0.3f, 2.0f}, {7.0f, 0.3f, 2.0f}},
                        Case{{-40.0f, 3.0f, 500.0f}, {-40.0f, 1.55f, 10.0f}},
                        Case{{0.0f, -9.0f, -1.0f}, {0.0f, -1.55f, 0.2f}},
                        Case{{kNaN, kNaN, kNaN}, {0.7f, 0.42f, 1.0f}}}) {
    std::array<float, 3> v = k.in;
    xyz_clamp_view(v[0], v[1], v[2]);
    EXPECT_EQ(v, k.out) << k.in[0] << " " << k.in[1] << " " << k.in[2];
  }
}

// [SECTION] Cursor ring and pick

TEST(XyzModelCursor, TheRingTakesTheNearestTimeAndTheEarlierOfATie) {
  const std::vector<double> t = {1.0, 2.0, 3.0, 4.0};
  struct Case {
    double cursor;
    std::size_t index;
  };
  for (const Case k : {Case{-5.0, 0}, Case{1.0, 0}, Case{2.0, 1}, Case{2.5, 1}, Case{2.51, 2},
                       Case{3.4, 2}, Case{4.0, 3}, Case{90.0, 3}}) {
    EXPECT_EQ(xyz_ring_index(t, k.cursor), std::optional(k.index)) << k.cursor;
  }
  EXPECT_EQ(xyz_ring_index({}, 1.0), std::nullopt);
}

TEST(XyzModelCursor, APickTakesTheNearestPointCloserThan24Points) {
  const std::vector<XyzScreen> pts = {{100, 100}, {110, 100}, {90, 100}, {300, 300}};
  struct Case {
    XyzScreen pointer;
    std::optional<std::size_t> picked;
  };
  const Case cases[] = {
      {{101, 100}, 0},
      {{108, 101}, 1},
      {{95, 100}, 0},  // equally far from 0 and 2: the earlier
      {{300, 323.9f}, 3},
      {{300, 324}, std::nullopt},  // 24 points away is too far
      {{200, 200}, std::nullopt},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(xyz_pick(pts, k.pointer), k.picked) << k.pointer.x << "," << k.pointer.y;
  }
  EXPECT_EQ(xyz_pick({}, {0, 0}), std::nullopt);
}

// [SECTION] Texts

TEST(XyzModelTexts, RangeDecimalsFollowTheHundredthOfTheRange) {
  struct Case {
    std::pair<double, double> range;
    int decimals;
    const char* lo;
  };
  for (const Case& k :
       {Case{{0.0, 100.0}, 0, "0"}, Case{{-20.0, 480.0}, 0, "-20"}, Case{{1.0, 6.0}, 2, "1.00"},
        Case{{0.25, 0.75}, 3, "0.250"}, Case{{0.0, 1e-9}, 6, "0.000000"}}) {
    EXPECT_EQ(xyz_range_decimals(k.range), k.decimals) << k.range.second - k.range.first;
    EXPECT_EQ(xyz_range_text(k.range.first, k.decimals), k.lo);
  }
}

TEST(XyzModelTexts, TheInformationLineShowsAnglesZoomAndPointCount) {
  struct Case {
    float yaw, pitch, zoom;
    std::size_t points;
    bool persp;
    const char* text;
  };
  const Case cases[] = {
      {0.7f, 0.42f, 1.0f, 1234, false, "θ   40°   φ  24°   ×1.00   1234 pts"},
      {-0.7f, -0.42f, 2.5f, 7, true, "θ  320°   φ -24°   ×2.50   7 pts   persp."},
      {6.9813f, 1.55f, 10.0f, 0, false, "θ   40°   φ  89°   ×10.00   0 pts"},  // 400° shows 40°
      {0.0f, -0.001f, 0.2f, 1, false, "θ    0°   φ   0°   ×0.20   1 pts"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(xyz_info_text(k.yaw, k.pitch, k.zoom, k.points, k.persp), k.text);
  }
  ScopedLang fr(Lang::Fr);
  EXPECT_EQ(localize_numbers(xyz_info_text(-0.7f, -0.42f, 2.5f, 7, false)),
            "θ  320°   φ −24°   ×2,50   7 pts");
}

TEST(XyzModelTexts, AxisTextsCarryTheChannelLabelAndTrimmedUnit) {
  Dataset ds = testing::session_of(1, 1.0, {{"speed", {1.0}}, {"acc", {1.0}}, {"rpm", {1.0}}});
  ds.channels[0].cal = ChannelCal{1.0, 0.0, "  km/h "};
  ds.channels[1].cal = ChannelCal{2.0, 0.0, "   "};
  EXPECT_EQ(xyz_axis_text('X', ds, 0), "X — speed [km/h]");
  EXPECT_EQ(xyz_axis_text('Y', ds, 1), "Y — acc");
  EXPECT_EQ(xyz_axis_text('Z', ds, 2), "Z — rpm");
  EXPECT_EQ(xyz_axis_text('Z', ds, 9), "Z — ");
}

}  // namespace
}  // namespace vexo
