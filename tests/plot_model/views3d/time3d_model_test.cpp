// The 3D time view's model: slots and the front-curve moves, the period and cursor, the
// projection, each plane's range, points and cursor value, the legend and information texts,
// and the pick of a click.

#include "plot_model/views3d/time3d_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "plot_model/common/frame_context.h"
#include "plot_view/plot_testing.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

constexpr double kT3mNaN = std::numeric_limits<double>::quiet_NaN();

// A window over `session` with one curve per channel.
PlotWindow t3m_window(const Dataset& session) {
  std::vector<PlotCurve> curves;
  for (std::size_t c = 0; c < session.channels.size(); ++c)
    curves.push_back(new_plot_curve(c, {static_cast<std::uint8_t>(10 * c), 0, 0, 255}, session));
  PlotWindow w = new_plot_window(1, "3d", std::move(curves), YLayoutSharedAuto{});
  w.settings.time3d.fx3d = true;
  return w;
}

// [SECTION] Slots and the front curve

TEST(Time3dSlots, VisibleCurvesInListOrderWithoutTheHiddenOnes) {
  std::vector<PlotCurve> curves(5);
  curves[1].hidden = true;
  curves[3].hidden = true;
  EXPECT_EQ(time3d_visible_curves(curves), (std::vector<std::size_t>{0, 2, 4}));
  curves[0].hidden = curves[2].hidden = curves[4].hidden = true;
  EXPECT_TRUE(time3d_visible_curves(curves).empty());
}

TEST(Time3dSlots, PageDownAndPageUpTurnTheFrontCurve) {
  struct Case {
    std::size_t front, n, down, up;
  };
  const Case cases[] = {
      {0, 1, 0, 0},  // one curve: the keys change nothing
      {0, 3, 1, 2},
      {1, 3, 2, 0},
      {2, 3, 0, 1},
      {7, 3, 2, 0},  // an index left large by hiding curves counts modulo n
      {std::numeric_limits<std::size_t>::max(), 4, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "front " << c.front << " of " << c.n);
    EXPECT_EQ(time3d_page_down(c.front, c.n), c.down);
    EXPECT_EQ(time3d_page_up(c.front, c.n), c.up);
  }
  EXPECT_EQ(time3d_page_down(5, 0), 5u);
}

// Three curves, front index 0: PageDown puts the second in front and the first in the back
// slot; PageUp brings the first back.
TEST(Time3dSlots, SlotsFollowTheFrontIndexModuloTheVisibleCurves) {
  const auto slots = [](std::size_t front, std::size_t n) {
    std::vector<std::size_t> out;
    for (std::size_t k = 0; k < n; ++k) out.push_back(time3d_slot_position(front, k, n));
    return out;
  };
  EXPECT_EQ(slots(0, 3), (std::vector<std::size_t>{0, 1, 2}));
  const std::size_t down = time3d_page_down(0, 3);
  EXPECT_EQ(slots(down, 3), (std::vector<std::size_t>{1, 2, 0}));
  EXPECT_EQ(slots(time3d_page_up(down, 3), 3), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(slots(5, 3), (std::vector<std::size_t>{2, 0, 1}));
  EXPECT_EQ(slots(std::numeric_limits<std::size_t>::max(), 2), (std::vector<std::size_t>{1, 0}));
}

TEST(Time3dSlots, DepthsSpreadFromFrontToBack) {
  EXPECT_EQ(time3d_depth(0, 1), 0.0f);
  EXPECT_FLOAT_EQ(time3d_depth(0, 3), -0.45f);
  EXPECT_NEAR(time3d_depth(1, 3), 0.0f, 1e-7f);
  EXPECT_FLOAT_EQ(time3d_depth(2, 3), 0.45f);
  EXPECT_FLOAT_EQ(time3d_depth(1, 4), 0.9f / 3.0f - 0.45f);
}

// [SECTION] Period, cursor and projection

TEST(Time3dPeriod, SessionSpanLinkedZoomOrZeroToOne) {
  struct Case {
    const char* what;
    std::vector<double> times;
    std::optional<XRange> linked;
    double t0, t1;
  };
  const Case cases[] = {
      {"session", {2.0, 3.0, 9.0}, std::nullopt, 2.0, 9.0},
      {"linked zoom", {2.0, 3.0, 9.0}, XRange{4.0, 5.0}, 4.0, 5.0},
      {"linked zoom without a session", {}, XRange{-3.0, -1.0}, -3.0, -1.0},
      {"reversed linked zoom", {2.0, 9.0}, XRange{5.0, 4.0}, 2.0, 9.0},
      {"empty linked zoom", {2.0, 9.0}, XRange{5.0, 5.0}, 2.0, 9.0},
      {"not-a-number linked zoom", {2.0, 9.0}, XRange{kT3mNaN, 5.0}, 2.0, 9.0},
      {"empty time base", {}, std::nullopt, 0.0, 1.0},
      {"one stamp", {4.0}, std::nullopt, 0.0, 1.0},
      {"last before first", {4.0, 3.0}, std::nullopt, 0.0, 1.0},
      {"first not a number", {kT3mNaN, 3.0}, std::nullopt, 0.0, 1.0},
      {"last not a number", {1.0, kT3mNaN}, std::nullopt, 0.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dataset ds;
    ds.time = to_samples(c.times);
    const Time3dPeriod p = time3d_period(ds, c.linked);
    EXPECT_EQ(p.t0, c.t0);
    EXPECT_EQ(p.t1, c.t1);
  }
}

TEST(Time3dPeriod, CursorIsHeldInThePeriodAndMappedAcrossThePlanes) {
  const Time3dPeriod p{10.0, 20.0};
  struct Case {
    double cursor, limited;
    float x;
  };
  const Case cases[] = {
      {15.0, 15.0, 0.0f},
      {10.0, 10.0, -0.6f},
      {20.0, 20.0, 0.6f},
      {-5.0, 10.0, -0.6f},  // before t0: every cursor line on the planes' left edge
      {99.0, 20.0, 0.6f},
      {kT3mNaN, 10.0, -0.6f},
      {-std::numeric_limits<double>::infinity(), 10.0, -0.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cursor);
    const double limited = time3d_cursor_time(p, c.cursor);
    EXPECT_EQ(limited, c.limited);
    EXPECT_NEAR(time3d_scene_x(p, limited), c.x, 1e-6f);
  }
}

// The projection on points worked out by hand: scale 0.52 × 200 (the shorter side) × zoom 2
// = 208 about the centre (250, 200) of the rectangle 100 … 400 × 100 … 300.
TEST(Time3dProjection, OrthographicProjectionOfKnownPoints) {
  const float half_pi = static_cast<float>(std::numbers::pi / 2);
  struct Case {
    const char* what;
    float yaw, pitch, x, y, z;
    float sx, sy;
  };
  const Case cases[] = {
      {"no rotation: x across", 0.0f, 0.0f, 0.5f, 0.3f, 0.0f, 250.0f + 104.0f, 200.0f},
      {"no rotation: z up, depth unseen", 0.0f, 0.0f, 0.0f, 0.4f, 0.25f, 250.0f, 200.0f - 52.0f},
      {"quarter turn: depth across", half_pi, 0.0f, 0.0f, 0.5f, 0.0f, 250.0f + 104.0f, 200.0f},
      {"quarter turn: x goes into depth", half_pi, 0.0f, 0.5f, 0.0f, 0.0f, 250.0f, 200.0f},
      {"looking down: depth up", 0.0f, half_pi, 0.0f, 0.5f, 0.3f, 250.0f, 200.0f - 104.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Time3dProjection p = time3d_projection(c.yaw, c.pitch, 2.0f, {100, 100}, {400, 300});
    EXPECT_FLOAT_EQ(p.scale, 208.0f);
    const Vec2f at = time3d_project(p, c.x, c.y, c.z);
    EXPECT_NEAR(at.x, c.sx, 1e-3f);
    EXPECT_NEAR(at.y, c.sy, 1e-3f);
  }
  // A general rotation against the formulas in double precision.
  const float yaw = 0.55f, pitch = 0.35f;
  const Time3dProjection p = time3d_projection(yaw, pitch, 1.0f, {0, 0}, {640, 480});
  const double x = -0.6, y = 0.45, z = 0.38;
  const double u = x * std::cos(yaw) + y * std::sin(yaw);
  const double w = y * std::cos(yaw) - x * std::sin(yaw);
  const double up = w * std::sin(pitch) + z * std::cos(pitch);
  const Vec2f at = time3d_project(p, -0.6f, 0.45f, 0.38f);
  EXPECT_NEAR(at.x, 320.0 + 0.52 * 480 * u, 1e-3);
  EXPECT_NEAR(at.y, 240.0 - 0.52 * 480 * up, 1e-3);
}

TEST(Time3dProjection, DragAndWheelKeepTheirLimits) {
  PlotWindow w = new_plot_window(1, "3d", {}, YLayoutSharedAuto{});
  time3d_drag(w, 100.0f, 10.0f);
  EXPECT_FLOAT_EQ(w.settings.time3d.fx3d_yaw, 1.55f);
  EXPECT_FLOAT_EQ(w.settings.time3d.fx3d_pitch, 0.45f);
  time3d_drag(w, -1000.0f, 500.0f);  // the yaw has no bound, the tilt stops at 1.5
  EXPECT_FLOAT_EQ(w.settings.time3d.fx3d_yaw, -8.45f);
  EXPECT_FLOAT_EQ(w.settings.time3d.fx3d_pitch, 1.5f);
  time3d_drag(w, 0.0f, -1000.0f);
  EXPECT_FLOAT_EQ(w.settings.time3d.fx3d_pitch, -1.5f);

  time3d_wheel(w, 100.0f);
  EXPECT_FLOAT_EQ(w.settings.time3d.fx3d_zoom, std::exp(0.2f));
  time3d_wheel(w, 0.0f);
  EXPECT_FLOAT_EQ(w.settings.time3d.fx3d_zoom, std::exp(0.2f));
  time3d_wheel(w, 5000.0f);
  EXPECT_FLOAT_EQ(w.settings.time3d.fx3d_zoom, 6.0f);
  time3d_wheel(w, -1e6f);
  EXPECT_FLOAT_EQ(w.settings.time3d.fx3d_zoom, 0.3f);
}

// [SECTION] Planes

// A flat channel shows its value: 5 ± 0.5 rather than the 0 … 1 the curve stores when its
// values have no range, so the line runs through the middle of the plane and the range labels
// say where it is.
TEST(Time3dPlanes, ValueRangeOfACurve) {
  struct Case {
    const char* what;
    std::vector<double> values;
    double lo, hi;
  };
  const Case cases[] = {
      {"a range", {1.0, -3.0, 7.0, kT3mNaN}, -3.0, 7.0},
      {"flat at 5", {5.0, 5.0, 5.0, 5.0}, 4.5, 5.5},
      {"flat at 5 with gaps", {kT3mNaN, 5.0, kT3mNaN, 5.0}, 4.5, 5.5},
      {"flat at 100: 5 %", {100.0, 100.0, 100.0, 100.0}, 95.0, 105.0},
      {"flat at −40: 5 % of its size", {-40.0, -40.0, -40.0, -40.0}, -42.0, -38.0},
      {"flat at 0", {0.0, 0.0, 0.0, 0.0}, -0.5, 0.5},
      {"flat at 1", {1.0, 1.0, 1.0, 1.0}, 0.5, 1.5},
      {"a real 0 … 1 range", {0.0, 1.0, 0.0, 1.0}, 0.0, 1.0},
      {"no finite value", {kT3mNaN, kT3mNaN, kT3mNaN, kT3mNaN}, 0.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Dataset ds = testing::session_of(4, 1.0, {{"v", c.values}});
    const PlotWindow w = t3m_window(ds);
    const auto [lo, hi] = time3d_value_range(w.curves[0], ds);
    EXPECT_DOUBLE_EQ(lo, c.lo);
    EXPECT_DOUBLE_EQ(hi, c.hi);
  }
}

// The view plots a curve on its own range, not on the fixed bounds of its 2D scale.
TEST(Time3dPlanes, FixedScaleOfTheCurveIsNotTheRange) {
  const Dataset ds = testing::session_of(3, 1.0, {{"v", {2.0, 4.0, 3.0}}});
  PlotWindow w = t3m_window(ds);
  w.curves[0].y_mode = CurveYModeFixed{-100.0, 100.0};
  const auto range = time3d_value_range(w.curves[0], ds);
  EXPECT_EQ(range.first, 2.0);
  EXPECT_EQ(range.second, 4.0);
  // A stored range that is not finite spans 0 … 1.
  w.curves[0].full_max = std::numeric_limits<double>::infinity();
  EXPECT_EQ(time3d_value_range(w.curves[0], ds), (std::pair<double, double>{0.0, 1.0}));
}

TEST(Time3dPlanes, SceneHeightOfAValueIsHeldOnThePlane) {
  const std::pair<double, double> r{10.0, 20.0};
  EXPECT_FLOAT_EQ(time3d_scene_z(r, 10.0), -0.38f);
  EXPECT_FLOAT_EQ(time3d_scene_z(r, 20.0), 0.38f);
  EXPECT_NEAR(time3d_scene_z(r, 15.0), 0.0f, 1e-7f);
  EXPECT_FLOAT_EQ(time3d_scene_z(r, 25.0), 0.38f);
  EXPECT_FLOAT_EQ(time3d_scene_z(r, -5.0), -0.38f);
}

TEST(Time3dPlanes, LinePointsWalkThePeriodWithAStride) {
  const std::pair<double, double> range{0.0, 1.0};
  // 10^4 samples over the period: stride 14, ⌈10000 / 14⌉ = 715 points.
  std::vector<double> times = testing::ramp(20000, 0.5);
  std::vector<double> values(20000, 0.5);
  const CurveSamples s{times, values};
  const auto long_walk = time3d_line_points(s, 0.0, {1000.0, 5999.5}, range);
  ASSERT_EQ(long_walk.size(), 715u);
  EXPECT_EQ(long_walk.front().time, 1000.0);
  EXPECT_EQ(long_walk[1].time - long_walk[0].time, 7.0);
  EXPECT_EQ(long_walk.back().time, 5998.0);
  EXPECT_NEAR(long_walk.front().x, -0.6f, 1e-6f);
  EXPECT_NEAR(long_walk.front().z, 0.0f, 1e-7f);
  // 699 samples: every one of them.
  EXPECT_EQ(time3d_line_points(s, 0.0, {0.0, 349.0}, range).size(), 699u);

  // The period in stamps ±0.5 s; a shift of 2 s shows the samples 2 s later.
  const std::vector<double> t10 = testing::ramp(10);
  std::vector<double> v10 = testing::ramp(10, 0.1);
  v10[4] = kT3mNaN;  // skipped, the line bridges it
  const CurveSamples s10{t10, v10};
  const auto shifted = time3d_line_points(s10, 2.0, {4.0, 8.0}, range);
  ASSERT_EQ(shifted.size(), 4u);  // stamps 2 … 6, the one at 4 not finite
  EXPECT_DOUBLE_EQ(shifted[0].time, 4.0);
  EXPECT_NEAR(shifted[0].x, -0.6f, 1e-6f);
  EXPECT_DOUBLE_EQ(shifted[2].time, 7.0);
  EXPECT_NEAR(shifted[2].x, 1.2f * 3.0f / 4.0f - 0.6f, 1e-6f);
  EXPECT_NEAR(shifted[2].z, 0.76f * 0.5f - 0.38f, 1e-6f);

  // One sample or none in the period: no line.
  EXPECT_TRUE(time3d_line_points(s10, 0.0, {3.5, 4.5}, range).empty());
  EXPECT_TRUE(time3d_line_points(s10, 0.0, {20.0, 30.0}, range).empty());
  EXPECT_TRUE(time3d_line_points({}, 0.0, {0.0, 1.0}, range).empty());
  // Fewer values than stamps: the walk stops at the last value.
  const std::vector<double> short_values{0.1, 0.2, 0.3};
  EXPECT_EQ(time3d_line_points({t10, short_values}, 0.0, {0.0, 9.0}, range).size(), 3u);
}

// Ties go to the earlier stamp; before the first the first, after the last the last.
TEST(Time3dPlanes, NearestSampleOfTheCursorDot) {
  const std::vector<double> t{0.0, 1.0, 2.0, 4.0};
  struct Case {
    double u;
    std::size_t index;
  };
  const Case cases[] = {{-3.0, 0}, {0.0, 0}, {0.4, 0},  {0.5, 0}, {0.6, 1},
                        {2.0, 2},  {3.0, 2}, {3.01, 3}, {4.0, 3}, {100.0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.u);
    EXPECT_EQ(time3d_nearest_index(t, c.u), c.index);
  }
  EXPECT_FALSE(time3d_nearest_index({}, 1.0).has_value());
  const std::vector<double> v{10.0, kT3mNaN};  // no value at index 2 or 3
  EXPECT_EQ(time3d_value_near({t, v}, 0.2), 10.0);
  EXPECT_TRUE(std::isnan(time3d_value_near({t, v}, 1.0)));
  EXPECT_TRUE(std::isnan(time3d_value_near({t, v}, 3.5)));
}

TEST(Time3dPlanes, LabelDecimalsAndTexts) {
  struct Case {
    double span;
    int decimals;
  };
  const Case cases[] = {{1000.0, 0}, {100.0, 0}, {99.0, 1}, {10.0, 1},
                        {1.0, 2},    {0.05, 4},  {1e-9, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.span);
    EXPECT_EQ(time3d_label_decimals(c.span), c.decimals);
  }
  EXPECT_EQ(time3d_fixed(-0.0001, 2), "0.00");
  EXPECT_EQ(time3d_fixed(-0.0, 0), "0");
  EXPECT_EQ(time3d_fixed(-0.006, 2), "-0.01");

  const Time3dFrontTexts flat = time3d_front_texts({4.5, 5.5}, {0.0, 12.0});
  EXPECT_EQ(flat.range_max, "5.50");
  EXPECT_EQ(flat.range_min, "4.50");
  EXPECT_EQ(flat.start, "0.0 s");
  EXPECT_EQ(flat.end, "12.0 s");
  const Time3dFrontTexts wide = time3d_front_texts({-250.0, 900.0}, {-300.0, 300.0});
  EXPECT_EQ(wide.range_max, "900");
  EXPECT_EQ(wide.range_min, "-250");
  EXPECT_EQ(wide.start, "-300 s");
}

TEST(Time3dPlanes, CurveColourAtAnAlpha) {
  EXPECT_EQ(time3d_with_alpha({255, 128, 0, 255}, 20), (CurveColor{20, 10, 0, 20}));
  EXPECT_EQ(time3d_with_alpha({255, 100, 1, 255}, 150), (CurveColor{150, 59, 1, 150}));
  EXPECT_EQ(time3d_with_alpha({200, 0, 255, 255}, 255), (CurveColor{200, 0, 255, 255}));
}

// [SECTION] Legend

TEST(Time3dLegend, ValueDifferenceAndFrontMark) {
  struct Case {
    const char* what;
    Lang lang;
    double v;
    std::optional<double> reference;
    bool marked;
    const char* text;
  };
  const Case cases[] = {
      {"value alone", Lang::En, 1.5, std::nullopt, false, "speed [km/h] = 1.500"},
      {"difference up", Lang::En, 1.5, 1.0, false, "speed [km/h] = 1.500  Δ+0.500"},
      {"difference down", Lang::En, 1.5, 2.25, true, "▶ speed [km/h] = 1.500  Δ-0.750"},
      {"no difference", Lang::En, 1.5, 1.5, false, "speed [km/h] = 1.500  Δ+0.000"},
      {"French", Lang::Fr, -1.5, 2.0, false, "speed [km/h] = −1,500  Δ−3,500"},
      {"French, difference up", Lang::Fr, 2.0, -1.25, true, "▶ speed [km/h] = 2,000  Δ+3,250"},
      {"no value: no difference", Lang::Fr, kT3mNaN, 2.0, false, "speed [km/h] = NaN"},
      {"no reference value", Lang::En, 2.0, kT3mNaN, false, "speed [km/h] = 2.000"},
      {"infinite value", Lang::En, std::numeric_limits<double>::infinity(), 1.0, false,
       "speed [km/h] = NaN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedLang lang(c.lang);
    EXPECT_EQ(time3d_legend_text("speed [km/h]", c.v, c.reference, c.marked), c.text);
  }
}

// [SECTION] The frame

// Curves "a" 0 … 10 on the session's base, "b" flat at 5, "c" 100 × t on its own base 2 … 6.
Dataset t3m_session() {
  Dataset ds = testing::session_of(11, 1.0,
                                   {{"a", testing::ramp(11)},
                                    {"b", std::vector<double>(11, 5.0)},
                                    {"c", {200.0, 300.0, 400.0, 500.0, 600.0}}});
  ds.channels[2].time = {2.0, 3.0, 4.0, 5.0, 6.0};
  ds.channels[0].cal = ChannelCal{1.0, 0.0, "  m "};
  return ds;
}

TEST(Time3dScene, PlanesInSlotOrderWithTheirValuesAndLegend) {
  ScopedLang lang(Lang::En);
  const Dataset ds = t3m_session();
  PlotWindow w = t3m_window(ds);
  w.fx3d_front = 4;  // position 1 of 3
  const Time3dScene s = time3d_scene(w, FrameContext{}, ds, 4.0);
  EXPECT_EQ(s.period.t0, 0.0);
  EXPECT_EQ(s.period.t1, 10.0);
  ASSERT_EQ(s.planes.size(), 3u);
  EXPECT_EQ(s.planes[0].curve, 1u);
  EXPECT_EQ(s.planes[1].curve, 2u);
  EXPECT_EQ(s.planes[2].curve, 0u);
  EXPECT_FLOAT_EQ(s.planes[0].depth, -0.45f);
  EXPECT_FLOAT_EQ(s.planes[2].depth, 0.45f);
  EXPECT_EQ(s.planes[2].label, "a [m]");
  EXPECT_EQ(s.planes[2].range, (std::pair<double, double>{0.0, 10.0}));
  EXPECT_EQ(s.planes[0].range, (std::pair<double, double>{4.5, 5.5}));
  // The flat curve lies across the middle of its plane.
  ASSERT_EQ(s.planes[0].points.size(), 11u);
  for (const Time3dLinePoint& p : s.planes[0].points) EXPECT_NEAR(p.z, 0.0f, 1e-6f);
  EXPECT_EQ(s.planes[1].points.size(), 5u);
  EXPECT_EQ(s.planes[1].cursor_value, 400.0);
  ASSERT_EQ(s.legend.size(), 3u);
  EXPECT_EQ(s.legend[0].text, "▶ b = 5.000");
  EXPECT_EQ(s.legend[1].text, "c = 400.000");
  EXPECT_EQ(s.legend[2].text, "a [m] = 4.000");
  EXPECT_EQ(s.legend[2].color, w.curves[0].color);

  // Hiding two curves leaves one plane at depth 0, unmarked, whatever the index.
  w.curves[1].hidden = w.curves[2].hidden = true;
  const Time3dScene one = time3d_scene(w, FrameContext{}, ds, 4.0);
  ASSERT_EQ(one.planes.size(), 1u);
  EXPECT_EQ(one.planes[0].curve, 0u);
  EXPECT_EQ(one.planes[0].depth, 0.0f);
  EXPECT_EQ(one.legend[0].text, "a [m] = 4.000");

  w.curves[0].hidden = true;
  EXPECT_TRUE(time3d_scene(w, FrameContext{}, ds, 4.0).planes.empty());
}

// A shift of 2 s draws the curve 2 s later and reads it at cursor − 2 s; a cursor before the
// period reads the samples nearest t0 − shift.
TEST(Time3dScene, ShiftCursorBeforeThePeriodAndReferenceTime) {
  ScopedLang lang(Lang::Fr);
  const Dataset ds = t3m_session();
  PlotWindow w = t3m_window(ds);
  w.curves[1].hidden = w.curves[2].hidden = true;
  w.curves[0].shift_x = 2.0;
  const Time3dScene s = time3d_scene(w, FrameContext{}, ds, 7.0);
  const Time3dPlane& a = s.planes[0];
  EXPECT_EQ(a.cursor_value, 5.0);
  ASSERT_TRUE(a.dot_z.has_value());
  EXPECT_NEAR(*a.dot_z, 0.0f, 1e-6f);
  ASSERT_EQ(a.points.size(), 9u);  // stamps 0 … 8 shown at 2 … 10
  EXPECT_EQ(a.points.front().time, 2.0);
  EXPECT_NEAR(a.points.front().x, -0.6f + 0.24f, 1e-6f);

  const Time3dScene before = time3d_scene(w, FrameContext{}, ds, -50.0);
  EXPECT_EQ(before.cursor, 0.0);
  EXPECT_FLOAT_EQ(before.cursor_x, -0.6f);
  EXPECT_EQ(before.planes[0].cursor_value, 0.0);  // the sample nearest −2 s

  w.ref_time = 9.0;  // a at 7 s: 7
  EXPECT_EQ(time3d_scene(w, FrameContext{}, ds, 4.0).legend[0].text, "a [m] = 2,000  Δ−5,000");
  w.ref_time = -100.0;  // before the recording: the first sample
  EXPECT_EQ(time3d_scene(w, FrameContext{}, ds, 4.0).legend[0].text, "a [m] = 2,000  Δ+2,000");
}

TEST(Time3dScene, NoValueAtTheCursorDrawsNoDot) {
  ScopedLang lang(Lang::En);
  Dataset ds = testing::session_of(4, 1.0, {{"g", {1.0, kT3mNaN, 3.0, 4.0}}});
  PlotWindow w = t3m_window(ds);
  w.ref_time = 0.0;
  const Time3dScene s = time3d_scene(w, FrameContext{}, ds, 1.0);
  EXPECT_FALSE(s.planes[0].dot_z.has_value());
  EXPECT_EQ(s.legend[0].text, "g = NaN");
  EXPECT_EQ(s.planes[0].points.size(), 3u);
  // A curve whose channel is gone keeps its plane, without a label.
  w.curves[0].channel = 9;
  const Time3dScene gone = time3d_scene(w, FrameContext{}, ds, 1.0);
  ASSERT_EQ(gone.planes.size(), 1u);
  EXPECT_EQ(gone.planes[0].label, "");
}

// [SECTION] Click and information line

TEST(Time3dPick, NearestPointWithinFortyPoints) {
  const std::vector<Time3dPick> picks{
      {{100, 100}, 1.0}, {{130, 100}, 2.0}, {{115, 100}, 3.0}, {{160, 100}, 4.0}};
  struct Case {
    Vec2f pointer;
    std::optional<double> time;
  };
  const Case cases[] = {
      {{101, 100}, 1.0},          {{107.5f, 100}, 1.0},  // equal distances: the earlier point
      {{122.5f, 103}, 2.0},  // between the second and third in the list: the second
      {{160, 139.9f}, 4.0},       {{160, 140}, std::nullopt},  // 40 points away: too far
      {{300, 300}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pointer.x << ", " << c.pointer.y);
    EXPECT_EQ(time3d_pick(picks, c.pointer), c.time);
  }
  EXPECT_FALSE(time3d_pick({}, {0, 0}).has_value());
}

TEST(Time3dInfo, RotationZoomAndHint) {
  ScopedLang lang(Lang::Fr);
  EXPECT_EQ(time3d_info_text(0.55f, 0.35f, 1.0f),
            "θ   32°   φ  20°   ×1.00   glisser : pivoter · molette : zoom · PgUp/PgDn : "
            "premier plan");
  lang.set(Lang::En);
  struct Case {
    float yaw, pitch, zoom;
    const char* head;
  };
  const Case cases[] = {
      {-0.1f, -1.5f, 0.3f, "θ  354°   φ -86°   ×0.30   "},
      {7.0f, 0.0f, 6.0f, "θ   41°   φ   0°   ×6.00   "},
      {-0.0f, -0.001f, 1.234f, "θ    0°   φ   0°   ×1.23   "},
      {100.0f, 1.5f, 2.0f, "θ  330°   φ  86°   ×2.00   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    EXPECT_EQ(time3d_info_text(c.yaw, c.pitch, c.zoom),
              std::string(c.head) + "drag: rotate · wheel: zoom · PgUp/PgDn: front curve");
  }
}

}  // namespace
}  // namespace vexo
