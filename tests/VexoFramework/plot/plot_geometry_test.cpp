// The plot widget's pure parts: the transform, tick steps and labels, and the screen runs
// of polylines (gaps, clipping, column folding, dashes).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "VexoFramework/plot/polyline.h"
#include "VexoFramework/plot/ticks.h"
#include "VexoFramework/plot/transform.h"

namespace vexo::fw::plot {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(PlotTransform, MapsBothWaysWithYUpwards) {
  const Transform t({100, 50, 700, 450}, {{0, 6}, {-1, 1}});
  EXPECT_DOUBLE_EQ(t.screen_x(0), 100);
  EXPECT_DOUBLE_EQ(t.screen_x(6), 700);
  EXPECT_DOUBLE_EQ(t.screen_y(-1), 450);  // the bottom edge
  EXPECT_DOUBLE_EQ(t.screen_y(1), 50);
  const Point p = t.to_plot({400, 250});
  EXPECT_NEAR(p.x, 3, 1e-12);
  EXPECT_NEAR(p.y, 0, 1e-12);
  EXPECT_DOUBLE_EQ(t.pixels_per_x(), 100);
}

TEST(PlotTransform, SurvivesBadRectanglesBoundsAndCoordinates) {
  // NaN rectangle, empty rectangle, unusable bounds: still a finite, invertible mapping.
  const Transform bad({std::numeric_limits<float>::quiet_NaN(), 0, 0, 0}, {{kNaN, 1}, {3, 3}});
  EXPECT_TRUE(std::isfinite(bad.pixels_per_x()));
  EXPECT_TRUE(std::isfinite(bad.pixels_per_y()));
  EXPECT_EQ(bad.bounds().x, (Range{0, 1}));
  const Transform t({0, 0, 100, 100}, {{0, 1}, {0, 1}});
  EXPECT_TRUE(std::isnan(t.x_to_screen(kNaN)));
  EXPECT_TRUE(std::isfinite(t.x_to_screen(kInf)));
  EXPECT_TRUE(std::isfinite(t.y_to_screen(-1e300)));
  EXPECT_LT(t.y_to_screen(1e300), -1e5f);  // far up, clamped, not infinite
}

TEST(PlotRange, Sanitized) {
  struct Case {
    Range in;
    std::optional<Range> out;
  };
  const Case cases[] = {
      {{0, 1}, Range{0, 1}},     {{5, 2}, Range{2, 5}},           {{kNaN, 1}, std::nullopt},
      {{0, kInf}, std::nullopt}, {{-1e308, 1e308}, std::nullopt},  // the span overflows
  };
  for (const Case& c : cases) EXPECT_EQ(sanitized(c.in), c.out);
  const auto widened = sanitized({3, 3});
  ASSERT_TRUE(widened);
  EXPECT_LT(widened->min, 3);
  EXPECT_GT(widened->max, 3);
  const auto zero = sanitized({0, 0});
  ASSERT_TRUE(zero && zero->usable());
}

TEST(PlotTicks, StepsAreOneTwoFive) {
  struct Case {
    Range range;
    double pixels, spacing, step;
  };
  const Case cases[] = {
      {{0, 10}, 600, 60, 1},  {{0, 10}, 600, 90, 2},      {{0, 10}, 600, 150, 5},
      {{0, 1}, 400, 40, 0.1}, {{0, 0.37}, 400, 40, 0.05}, {{-3e6, 3e6}, 600, 60, 1e6},
      {{0, 10}, 0, 60, 0},    {{kNaN, 1}, 600, 60, 0},    {{0, 10}, 600, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(tick_step(c.range, c.pixels, c.spacing), c.step, c.step * 1e-12)
        << c.range.min << " " << c.range.max << " " << c.pixels;
  }
}

TEST(PlotTicks, ValuesAreMultiplesInsideTheRange) {
  std::vector<double> v;
  tick_values({-3.3, 7.7}, 2, v);
  EXPECT_EQ(v, (std::vector<double>{-2, 0, 2, 4, 6}));
  tick_values({-0.3, 0.3}, 0.1, v);
  ASSERT_EQ(v.size(), 7u);
  EXPECT_EQ(v[3], 0.0);              // exactly zero, no 1e-17
  tick_values({0, 1e9}, 1, v, 256);  // far too many: none
  EXPECT_TRUE(v.empty());
  tick_values({0, 1}, kNaN, v);
  EXPECT_TRUE(v.empty());
}

TEST(PlotTicks, PlainLabelsUseTheDecimalsOfTheStep) {
  struct Case {
    double value, step;
    const char* text;
  };
  const Case cases[] = {
      {2.5, 0.5, "2.5"},    {10, 10, "10"},        {0.05, 0.05, "0.05"}, {-2, 1, "-2"},
      {-1e-17, 0.1, "0.0"}, {1e6, 2e5, "1000000"}, {0.3, 0.1, "0.3"},    {1, 0, "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(plain_tick_label(c.value, c.step), c.text) << c.value;
}

// A transform of one plot unit per pixel over [0, 1000] × [0, 1000] (y flipped).
Transform unit_transform() {
  return Transform({0, 0, 1000, 1000}, {{0, 1000}, {0, 1000}});
}
const ImRect kGuard{-10, -10, 1010, 1010};

TEST(PlotRuns, NonFinitePointsEndRunsAndLonePointsDrawNothing) {
  ScreenRuns runs;
  const std::vector<Point> pts{{10, 10},  {20, 20}, {kNaN, 5},  {30, 30}, {40, 40},
                               {kInf, 1}, {50, 50}, {60, kNaN}, {70, 70}, {80, 80}};
  build_runs(pts, unit_transform(), kGuard, runs);
  ASSERT_EQ(runs.run_count(), 3u);  // {50} stands alone between two gaps
  EXPECT_EQ(runs.run(0).size(), 2u);
  EXPECT_FLOAT_EQ(runs.run(1)[0].x, 30);
  EXPECT_FLOAT_EQ(runs.run(2)[1].x, 80);
}

TEST(PlotRuns, PointsSharingAColumnFoldToTheirLowestAndHighest) {
  ScreenRuns runs;
  std::vector<Point> pts;
  // 16 000 samples over 100 pixel columns, a sine that swings in every column.
  for (int i = 0; i < 16000; ++i) {
    pts.push_back({100.0 + i * 100.0 / 16000.0, 500.0 + 400.0 * std::sin(i * 0.37)});
  }
  build_runs(pts, unit_transform(), kGuard, runs);
  ASSERT_EQ(runs.run_count(), 1u);
  // First, lowest, highest and last of each column.
  EXPECT_LE(runs.points.size(), 4u * 101u);
  // The columns keep their extremes: the whole swing is still drawn.
  float lo = 1e9f, hi = -1e9f;
  for (const ImVec2& p : runs.points) {
    lo = std::min(lo, p.y);
    hi = std::max(hi, p.y);
  }
  EXPECT_NEAR(lo, 100.0f, 0.01f);
  EXPECT_NEAR(hi, 900.0f, 0.01f);
  // The ends stay where they were.
  EXPECT_FLOAT_EQ(runs.points.front().x, 100.0f);
  EXPECT_NEAR(runs.points.back().x, pts.back().x, 1e-3);
}

TEST(PlotRuns, SegmentsAreCutAtTheGuardKeepingTheirDirection) {
  ScreenRuns runs;
  // From far left (x −1e12) into the middle, back out far up-right, then a segment that
  // passes by outside.
  const std::vector<Point> pts{
      {-1e12, 500}, {500, 500}, {500 + 1e9, 500 + 1e9}, {-5000, 5000}, {5000, 5000}};
  build_runs(pts, unit_transform(), kGuard, runs);
  ASSERT_EQ(runs.run_count(), 1u);
  const auto run = runs.run(0);
  ASSERT_EQ(run.size(), 3u);
  EXPECT_FLOAT_EQ(run[0].x, -10);  // entered at the guard's left edge
  EXPECT_FLOAT_EQ(run[0].y, 500);
  EXPECT_FLOAT_EQ(run[1].x, 500);
  // Left at the top edge (screen y −10) on the 45° line.
  EXPECT_NEAR(run[2].y, -10, 1e-3);
  EXPECT_NEAR(run[2].x, 1010, 1e-3);
}

TEST(PlotRuns, FoldingKeepsTheOrderOfTheExtremes) {
  ScreenRuns runs;
  // Column 10 holds a peak then a dip; column 11 a dip then a peak.
  const std::vector<Point> pts{{10.1, 500}, {10.2, 900}, {10.3, 100}, {10.4, 500},
                               {11.1, 500}, {11.2, 200}, {11.3, 800}, {11.4, 500}};
  build_runs(pts, unit_transform(), kGuard, runs);
  ASSERT_EQ(runs.run_count(), 1u);
  std::vector<float> ys;
  for (const ImVec2& p : runs.points) ys.push_back(p.y);
  // Screen y is flipped: plot 900 is screen 100. Each column is entered and left where its
  // own samples are, its peak and dip between in their order.
  EXPECT_EQ(ys, (std::vector<float>{500, 100, 900, 500, 500, 800, 200, 500}));
}

TEST(PlotRuns, StraightStrokesKeepTheirEndsAndTurns) {
  ScreenRuns runs;
  // A ramp of 200 points over 200 pixels, then back along itself halfway, then a bend.
  std::vector<Point> pts;
  for (int i = 0; i <= 200; ++i) pts.push_back({100.0 + i, 500.0 + i * 0.5});
  pts.push_back({200, 450});  // doubles back along the ramp: the turn must stay
  pts.push_back({200, 800});
  build_runs(pts, unit_transform(), kGuard, runs);
  ASSERT_EQ(runs.run_count(), 1u);
  const auto run = runs.run(0);
  ASSERT_EQ(run.size(), 4u);
  EXPECT_FLOAT_EQ(run[0].x, 100);
  EXPECT_FLOAT_EQ(run[1].x, 300);  // the far end of the ramp
  EXPECT_FLOAT_EQ(run[2].x, 200);
  EXPECT_FLOAT_EQ(run[3].y, 200);  // screen y of 800
  // A point half a pixel off the stroke is kept.
  const std::vector<Point> bump{{100, 500}, {150, 500.5}, {200, 500}};
  build_runs(bump, unit_transform(), kGuard, runs);
  EXPECT_EQ(runs.points.size(), 3u);
}

TEST(PlotRuns, DashesFollowTheRun) {
  ScreenRuns solid, dashes;
  solid.points = {{0, 0}, {50, 0}, {100, 0}};
  solid.ends = {3};
  dash_runs(solid, 10, 5, dashes);
  // Dashes start every 15 pixels: 0, 15, … 90.
  ASSERT_EQ(dashes.run_count(), 7u);
  for (std::size_t k = 0; k < dashes.run_count(); ++k) {
    const auto d = dashes.run(k);
    EXPECT_NEAR(d.front().x, 15.0f * k, 1e-3);
    EXPECT_NEAR(d.back().x - d.front().x, 10.0f, 1e-3) << k;
  }
  // The default gap is half the dash; no dash pattern gives nothing.
  dash_runs(solid, 10, 0, dashes);
  EXPECT_NEAR(dashes.run(1).front().x, 15.0f, 1e-3);
  dash_runs(solid, 0, 0, dashes);
  EXPECT_EQ(dashes.run_count(), 0u);
}

}  // namespace
}  // namespace vexo::fw::plot
