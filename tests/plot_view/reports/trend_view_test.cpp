// Lap trend windows in headless frames: the hints, the grid, each curve on its own scale (a
// constant at mid-height), the hover line and the click that asks for the hovered lap, the
// settings popup that chooses the statistic and removes a curve, a channel dropped in.

#include <gtest/gtest.h>

#include "VexoFramework/color.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/widgets/paint.h"
#include "plot_view/report_view_fixture.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::Drawn;
using fw::testing::drawn_extent;
using testing::TimeWindows;

// The plot area: its sides from the grid lines (lines have no caps, so their length is the
// plot's width), its top and bottom from the hover line drawn while the pointer rests over
// its middle. The pointer leaves again afterwards.
struct TvtPlot {
  bool found = false;
  float left = 0, right = 0, top = 0, bottom = 0;
  float mid() const { return (top + bottom) * 0.5f; }
  float height() const { return bottom - top; }
  float lap_x(std::size_t i, std::size_t n) const {
    return left + (static_cast<float>(i) + 0.5f) * (right - left) / static_cast<float>(n);
  }
};

ImU32 tvt_hover_colour() {
  return fw::to_im_u32(fw::scaled(fw::current_palette().cursor, 0.6f));
}

TvtPlot tvt_plot(TimeWindows& t) {
  const auto grid =
      drawn_extent(t.ui, fw::to_im_u32(fw::current_palette().grid_major), Drawn::Shapes);
  TvtPlot p;
  if (grid.count == 0) return p;
  t.ui.mouse_move(grid.bounds.GetCenter());
  t.frames(2);
  const auto line = drawn_extent(t.ui, tvt_hover_colour(), Drawn::Shapes);
  t.ui.mouse_move({-100, -100});
  t.frames(2);
  if (line.count == 0) return p;
  p.found = true;
  p.left = grid.bounds.Min.x;
  p.right = grid.bounds.Max.x;
  p.top = line.bounds.Min.y;
  p.bottom = line.bounds.Max.y;
  return p;
}

fw::testing::DrawnExtent tvt_curve(TimeWindows& t, const PlotCurve& c) {
  return drawn_extent(t.ui, fw::to_im_u32({c.color.r, c.color.g, c.color.b, c.color.a}),
                      Drawn::Shapes);
}

TEST(TrendFrames, HintsWithoutCurvesOrWithOneLapThenAGridAndEachCurveOnItsOwnScale) {
  TimeWindows t(testing::report_session());
  PlotWindow& w = testing::report_add(t, PlotKind::Trend, {});
  t.laps = testing::report_laps_3();
  t.frames(2);
  const fw::Palette& pal = fw::current_palette();
  EXPECT_FALSE(tvt_plot(t).found);
  EXPECT_GT(drawn_extent(t.ui, fw::widget_color(pal.text_muted), Drawn::Glyphs).count, 0u);

  w.curves.push_back(new_plot_curve(1, {200, 40, 40, 255}, t.data));  // constant 100
  w.curves.push_back(new_plot_curve(0, {30, 90, 200, 255}, t.data));  // ramp
  t.laps.resize(1);
  t.frames(2);
  EXPECT_FALSE(tvt_plot(t).found);
  EXPECT_FALSE(w.lap_stats);

  t.laps = testing::report_laps_3();
  t.frames(2);
  const TvtPlot plot = tvt_plot(t);
  ASSERT_TRUE(plot.found);
  EXPECT_NEAR(plot.right - plot.left, testing::kReportContent.x - 28.0f, 3.0f);
  // The constant's dots lie on the middle line; the ramp's maxima (300, 550, 1000) span the
  // whole height, dots included.
  const auto flat = tvt_curve(t, w.curves[0]);
  ASSERT_GT(flat.count, 0u);
  EXPECT_NEAR(flat.bounds.GetCenter().y, plot.mid(), 0.5f);
  EXPECT_LT(flat.bounds.GetHeight(), 8.0f);
  EXPECT_NEAR(flat.bounds.Min.x, plot.lap_x(0, 3) - 2.6f, 1.5f);
  EXPECT_NEAR(flat.bounds.Max.x, plot.lap_x(2, 3) + 2.6f, 1.5f);
  const auto ramp = tvt_curve(t, w.curves[1]);
  EXPECT_NEAR(ramp.bounds.Min.y, plot.top - 2.6f, 2.0f);
  EXPECT_NEAR(ramp.bounds.Max.y, plot.bottom + 2.6f, 2.0f);
}

TEST(TrendFrames, TheHoveredLapGetsALineAndAClickAsksForItsSpan) {
  TimeWindows t(testing::report_session());
  PlotWindow& w = testing::report_add(t, PlotKind::Trend, {0});
  t.laps = {{1, 0.0, 30.0, true}, {2, 30.0, 55.0, false}};
  t.frames(2);
  const TvtPlot plot = tvt_plot(t);
  ASSERT_TRUE(plot.found);
  const ImU32 hover = tvt_hover_colour();
  EXPECT_EQ(t.ui.count_vertices(hover), 0u);  // nothing hovered

  struct Case {
    float share;  // of the plot's width
    std::size_t lap;
  };
  for (const Case c : {Case{0.2f, 0}, Case{0.45f, 0}, Case{0.55f, 1}, Case{0.9f, 1}}) {
    SCOPED_TRACE(c.share);
    const ImVec2 at{plot.left + (plot.right - plot.left) * c.share, plot.mid()};
    t.ui.mouse_move(at);
    t.frames(2);
    const auto line = drawn_extent(t.ui, hover, Drawn::Shapes);
    ASSERT_GT(line.count, 0u);
    EXPECT_NEAR(line.bounds.GetCenter().x, plot.lap_x(c.lap, 2), 1.0f);
    w.pending_time_range.reset();
    t.ui.click(at, testing::report_body(t));
    EXPECT_EQ(w.pending_time_range, (XRange{t.laps[c.lap].start, t.laps[c.lap].end}));
  }
}

TEST(TrendFrames, ARightClickOpensTheSettingsWhereTheStatisticIsChosenAndACurveRemoved) {
  ScopedLang lang(Lang::En);
  TimeWindows t(testing::report_session());
  PlotWindow& w = testing::report_add(t, PlotKind::Trend, {0, 2});
  t.laps = testing::report_laps_3();
  t.frames(2);
  const TvtPlot plot = tvt_plot(t);
  ASSERT_TRUE(plot.found);
  EXPECT_EQ(w.settings.trend.trend_stat, TrendStat::Max);

  t.right_click({plot.left + 40.0f, plot.mid()});
  ASSERT_TRUE(t.menu_open());
  EXPECT_FALSE(w.pending_time_range);
  const auto avg = testing::report_popup_item_point(t, {static_cast<int>(TrendStat::Avg), "avg"},
                                                    {4.0f, 30.0f, 60.0f, 90.0f, 120.0f});
  ASSERT_TRUE(avg);
  t.ui.click(*avg, testing::report_body(t));
  EXPECT_EQ(w.settings.trend.trend_stat, TrendStat::Avg);
  EXPECT_TRUE(t.menu_open());  // the choice keeps the popup open

  const auto remove = testing::report_popup_item_point(t, {0, "×"});
  ASSERT_TRUE(remove);
  t.ui.click(*remove, testing::report_body(t));
  ASSERT_EQ(w.curves.size(), 1u);
  EXPECT_EQ(w.curves[0].channel, 2u);
  t.ui.click({1200, 780}, testing::report_body(t));
  t.frames(2);
  EXPECT_FALSE(t.menu_open());
  ASSERT_TRUE(w.lap_stats);
  EXPECT_EQ(w.lap_stats->size(), 1u);
  // The remaining curve is drawn from its laps with data (the second and the third).
  const auto late = tvt_curve(t, w.curves[0]);
  ASSERT_GT(late.count, 0u);
  EXPECT_NEAR(late.bounds.Min.x, plot.lap_x(1, 3) - 2.6f, 1.5f);
}

TEST(TrendFrames, ADroppedChannelIsPlotted) {
  TimeWindows t(testing::report_session());
  PlotWindow& w = testing::report_add(t, PlotKind::Trend, {});
  t.laps = testing::report_laps_3();
  t.frames(2);
  testing::report_drop_channel(
      t, 1, {testing::kReportOrigin.x + 300.0f, testing::kReportOrigin.y + 250.0f});
  ASSERT_EQ(w.curves.size(), 1u);
  EXPECT_EQ(w.curves[0].channel, 1u);
  t.frames(2);
  EXPECT_TRUE(tvt_plot(t).found);
  EXPECT_GT(tvt_curve(t, w.curves[0]).count, 0u);
}

}  // namespace
}  // namespace vexo
