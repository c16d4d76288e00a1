// Dense lines as covered pixels: the runs of each column for simple strokes, breaks and far
// points, and the picture painted from them against the plain anti-aliased polyline.
#include "VexoFramework/plot/column_coverage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "VexoFramework/plot/plot.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/testing/headless.h"

namespace vexo::fw::plot {
namespace {

std::vector<PixelRun> ccv_runs(const std::function<void(ColumnCoverage&)>& strokes,
                               float width = 1.2f) {
  ColumnCoverage c;
  c.reset({10, 20, 30, 40}, width);
  strokes(c);
  c.end_line();
  std::vector<PixelRun> out;
  c.runs(out);
  return out;
}

TEST(ColumnCoverage, RunsOfStraightStrokesBreaksAndFarPoints) {
  // Across: one row in every column the line passes through.
  EXPECT_EQ(ccv_runs([](ColumnCoverage& c) {
              c.add(12.2, 25.5);
              c.add(14.7, 25.5);
            }),
            (std::vector<PixelRun>{{12, 25, 26}, {13, 25, 26}, {14, 25, 26}}));
  // Down: the rows whose centres lie within half the width of the stroke, in one column.
  EXPECT_EQ(ccv_runs([](ColumnCoverage& c) {
              c.add(15.5, 23.0);
              c.add(15.5, 29.0);
            }),
            (std::vector<PixelRun>{{15, 22, 30}}));
  // A wider stroke reaches further up and down.
  EXPECT_EQ(ccv_runs(
                [](ColumnCoverage& c) {
                  c.add(15.5, 25.5);
                  c.add(15.6, 25.5);
                },
                2.6f),
            (std::vector<PixelRun>{{15, 24, 27}}));
  // A diagonal: each column from where the line enters it to where it leaves.
  EXPECT_EQ(ccv_runs([](ColumnCoverage& c) {
              c.add(12.0, 22.0);
              c.add(13.9, 23.9);
            }),
            (std::vector<PixelRun>{{12, 21, 24}, {13, 22, 25}}));
  // A break leaves the columns between the two lines empty.
  EXPECT_EQ(ccv_runs([](ColumnCoverage& c) {
              c.add(11.5, 30.5);
              c.end_line();
              c.add(16.5, 30.5);
            }),
            (std::vector<PixelRun>{{11, 30, 31}, {16, 30, 31}}));
  // Far points: only the columns and rows of the rectangle are kept.
  EXPECT_EQ(ccv_runs([](ColumnCoverage& c) {
              c.add(-1e12, 25.5);
              c.add(1e12, 25.5);
            }).size(),
            20u);
  EXPECT_EQ(ccv_runs([](ColumnCoverage& c) {
              c.add(20.5, -1e15);
              c.add(20.5, 1e15);
            }),
            (std::vector<PixelRun>{{20, 20, 40}}));
  EXPECT_TRUE(ccv_runs([](ColumnCoverage& c) {
                c.add(-50.0, 10.0);
                c.add(-40.0, 90.0);
              }).empty());
}

// The pixels of a colour drawn at least half opaque, from the frame's column coverage.
std::set<std::pair<int, int>> ccv_pixels(testing::HeadlessUi& ui, ImU32 col, const ImRect& r) {
  const int x0 = static_cast<int>(r.Min.x), columns = static_cast<int>(r.GetWidth());
  const auto cover = testing::column_coverage(ui, col, x0, columns);
  std::set<std::pair<int, int>> pixels;
  for (int c = 0; c < columns; ++c) {
    for (const testing::CoveredSpan& s : cover[static_cast<std::size_t>(c)]) {
      for (int k = static_cast<int>(std::floor(s.top)); k < static_cast<int>(std::ceil(s.bottom));
           ++k) {
        if (s.top <= k + 0.5f && k + 0.5f <= s.bottom) pixels.insert({x0 + c, k});
      }
    }
  }
  return pixels;
}

// A line over a coverage larger than the plot, read through the plot's window from a view
// moved by whole pixels, is the line made for the moved view: pans reuse what was streamed.
TEST(ColumnCoverage, AWindowOfALargerCoverageIsTheCoverageOfTheMovedView) {
  std::vector<std::pair<double, double>> line;
  for (int i = 0; i < 400; ++i) {
    const double t = i * 0.05;
    line.push_back({60.0 + 50.0 * std::sin(t * 0.9) + 3.0 * std::sin(t * 13.0),
                    50.0 + 40.0 * std::cos(t * 1.7)});
  }
  const ImRect plot{40, 30, 140, 100};
  const auto made = [&](const ImRect& rect, double dx, double dy) {
    ColumnCoverage c;
    c.reset(rect, 1.2f);
    for (const auto& [x, y] : line) c.add(x + dx, y + dy);
    c.end_line();
    return c;
  };
  const ColumnCoverage canvas = made({-60, -40, 240, 170}, 0.0, 0.0);
  const ImRect kept = canvas.bounds();
  EXPECT_EQ((std::vector<float>{kept.Min.x, kept.Min.y, kept.Max.x, kept.Max.y}),
            (std::vector<float>{-60, -40, 240, 170}));
  for (const ImVec2 shift : {ImVec2(0, 0), ImVec2(-7, 0), ImVec2(30, -20), ImVec2(-25, 15)}) {
    SCOPED_TRACE(::testing::Message() << "shift " << shift.x << ", " << shift.y);
    std::vector<PixelRun> fresh, moved;
    made(plot, shift.x, shift.y).runs(fresh);
    canvas.runs(moved, {plot.Min - shift, plot.Max - shift}, shift);
    ASSERT_GT(fresh.size(), 50u);
    EXPECT_EQ(moved, fresh);
  }
  // A window beyond the coverage shows only what the coverage holds.
  std::vector<PixelRun> beyond;
  canvas.runs(beyond, {230, -100, 400, 300}, {0, 0});
  for (const PixelRun& r : beyond) {
    EXPECT_GE(r.x, 230.0f);
    EXPECT_LT(r.x, 240.0f);
    EXPECT_GE(r.top, -40.0f);
    EXPECT_LE(r.bottom, 170.0f);
  }
}

// How many pixels of `a` have no pixel of `b` at most `reach` pixels away.
std::size_t ccv_strays(const std::set<std::pair<int, int>>& a,
                       const std::set<std::pair<int, int>>& b, int reach = 1) {
  std::size_t strays = 0;
  for (const auto& [x, y] : a) {
    bool near = false;
    for (int dx = -reach; dx <= reach && !near; ++dx) {
      for (int dy = -reach; dy <= reach && !near; ++dy) near = b.count({x + dx, y + dy}) > 0;
    }
    strays += !near;
  }
  return strays;
}

TEST(ColumnCoverage, PiecesOfALineMergedCoverTheWholeLinesPixels) {
  // Steep and flat strokes, several points in one column, a break and a far point.
  const std::vector<std::pair<double, double>> points{
      {10.2, 21.0}, {10.6, 33.0}, {10.9, 24.5}, {13.4, 25.2}, {13.6, 38.9}, {NAN, NAN},
      {16.1, 30.0}, {21.7, 22.4}, {22.2, 22.9}, {22.8, 36.0}, {95.0, 30.5}, {28.5, 39.5}};
  const auto stream = [&](ColumnCoverage& c, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      if (std::isfinite(points[i].first)) {
        c.add(points[i].first, points[i].second);
      } else {
        c.end_line();
      }
    }
    c.end_line();
  };
  ColumnCoverage whole;
  whole.reset({10, 20, 30, 40}, 1.6f);
  stream(whole, 0, points.size());
  std::vector<PixelRun> expected;
  whole.runs(expected);
  ASSERT_GT(expected.size(), 12u);
  // Split at every point: the second piece starts on the point the first ends on.
  for (std::size_t k = 1; k < points.size(); ++k) {
    SCOPED_TRACE(::testing::Message() << "split at " << k);
    ColumnCoverage first, second;
    first.reset({10, 20, 30, 40}, 1.6f);
    second.reset({10, 20, 30, 40}, 1.6f);
    stream(first, 0, k + 1);
    stream(second, k, points.size());
    ASSERT_TRUE(first.merge(second));
    std::vector<PixelRun> merged;
    first.runs(merged);
    EXPECT_EQ(merged, expected);
  }
  // Coverages of another rectangle or stroke are not merged.
  ColumnCoverage other;
  other.reset({11, 20, 31, 40}, 1.6f);
  EXPECT_FALSE(whole.merge(other));
  other.reset({10, 20, 30, 40}, 3.0f);
  EXPECT_FALSE(whole.merge(other));
}

TEST(ColumnCoverage, PaintedRunsShowThePictureOfThePlainPolyline) {
  // A slow figure with a fast ripple, crossing itself, a gap (NaN) in the middle and a
  // last segment leaving the plot.
  std::vector<Point> points;
  for (int i = 0; i < 1500; ++i) {
    const double t = i * 0.004;
    points.push_back({std::sin(t * 2.1) + 0.03 * std::sin(t * 90.0),
                      std::cos(t * 1.3) + 0.03 * std::cos(t * 70.0)});
  }
  points[700] = {NAN, NAN};
  points.push_back({9.0, 0.2});
  const ImRect rect{40, 30, 260, 170};
  PlotSetup setup;
  setup.rect = rect;
  setup.show_x_axis = false;
  setup.show_y_axis = false;
  setup.background = false;
  setup.grid = {false, false};
  const Color red = opaque(230, 20, 20);
  for (const float width : {1.2f, 2.6f}) {
    SCOPED_TRACE(::testing::Message() << "width " << width);
    testing::HeadlessUi ui;
    const auto frame = [&](bool covered) {
      ui.frame([&] {
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize({300, 200});
        ImGui::Begin("w", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
        Plot p("p", setup);
        p.set_bounds({{-1.2, 1.2}, {-1.2, 1.2}});
        if (covered) {
          ColumnCoverage c;
          c.reset(p.plot_rect(), width);
          const Transform t = p.transform();
          for (const Point& q : points) {
            if (std::isnan(q.x)) {
              c.end_line();
            } else {
              c.add(t.screen_x(q.x), t.screen_y(q.y));
            }
          }
          c.end_line();
          std::vector<PixelRun> runs;
          c.runs(runs);
          p.pixel_runs("line", runs, red, std::nullopt);
        } else {
          p.line("line", points, {red, width});
        }
        p.end();
        ImGui::End();
      });
    };
    frame(false);
    const auto plain = ccv_pixels(ui, to_im_u32(red), rect);
    frame(true);
    const auto covered = ccv_pixels(ui, to_im_u32(red), rect);
    ASSERT_GT(plain.size(), 300u);
    EXPECT_EQ(ccv_strays(covered, plain), 0u);
    // The plain line's mitred joins may jut out a pixel further where the line turns.
    EXPECT_LE(ccv_strays(plain, covered), plain.size() / 200);
    EXPECT_EQ(ccv_strays(plain, covered, 2), 0u);
    EXPECT_NEAR(static_cast<double>(covered.size()), static_cast<double>(plain.size()),
                0.2 * static_cast<double>(plain.size()));
  }
}

}  // namespace
}  // namespace vexo::fw::plot
