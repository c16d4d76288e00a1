// Lap report windows in headless frames: the highlighted best lap and sectors, the statistic
// colours, a click on a row asking every time window for its lap, the settings popup where a
// curve is removed, the whole-file row, a channel dropped in, a value change refreshing the
// statistics, and the header that follows the rows scrolled sideways in a narrow pane.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "VexoFramework/color.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/reports/lap_report_model.h"
#include "plot_view/report_view_fixture.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::Drawn;
using fw::testing::drawn_extent;
using testing::TimeWindows;

// Left edges and widths of the body columns, in points from the row's left.
struct LrtColumn {
  float x;
  float width;
};
constexpr LrtColumn kLrtLap{0, 46}, kLrtDuration{122, 76}, kLrtSector1{198, 58},
    kLrtStatsCurve0{372, 228};
LrtColumn lrt_sector(std::size_t i) {
  return {198.0f + 58.0f * static_cast<float>(i), 58.0f};
}

ImGuiWindow* lrt_body(const PlotWindow& w) {
  return testing::find_window_by_part("lap_rep" + std::to_string(w.id));
}

ImRect lrt_cell(const PlotWindow& w, std::size_t row, LrtColumn c) {
  const ImGuiWindow* body = lrt_body(w);
  if (!body) return {};
  const ImVec2 at{body->DC.CursorStartPos.x + c.x,
                  body->DC.CursorStartPos.y + 18.0f * static_cast<float>(row)};
  return {at, {at.x + c.width, at.y + 18.0f}};
}

std::size_t lrt_glyphs(TimeWindows& t, fw::Color colour, ImRect within) {
  return drawn_extent(t.ui, fw::to_im_u32(colour), Drawn::Glyphs, within).count;
}

std::size_t lrt_glyphs(TimeWindows& t, CurveColor c, ImRect within) {
  return lrt_glyphs(t, fw::Color{c.r, c.g, c.b, c.a}, within);
}

PlotWindow& lrt_report(TimeWindows& t, const std::vector<std::size_t>& curves) {
  PlotWindow& w = testing::report_add(t, PlotKind::LapReport, curves);
  t.laps = testing::report_laps_3();
  t.sector_durations = testing::report_sectors_3();
  return w;
}

TEST(LapReportFrames, BestLapAndSectorsInTheHighlightAndStatisticsInTheCurveColour) {
  TimeWindows t(testing::report_session());
  PlotWindow& w = lrt_report(t, {0, 2});
  t.frames(3);
  ASSERT_NE(lrt_body(w), nullptr);
  const fw::Palette& pal = fw::current_palette();

  // The second lap is the shortest and holds the best of the three sector columns.
  for (std::size_t row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    const bool best = row == 1;
    EXPECT_EQ(lrt_glyphs(t, pal.cursor, lrt_cell(w, row, kLrtDuration)) > 0, best);
    EXPECT_EQ(lrt_glyphs(t, pal.plot_text, lrt_cell(w, row, kLrtDuration)) > 0, !best);
    EXPECT_GT(lrt_glyphs(t, pal.plot_text, lrt_cell(w, row, kLrtLap)), 0u);
    for (std::size_t s = 0; s < 3; ++s) {
      EXPECT_EQ(lrt_glyphs(t, pal.cursor, lrt_cell(w, row, lrt_sector(s))) > 0, best) << s;
    }
  }
  // The third lap's missing sector is a dash in the normal colour.
  EXPECT_GT(lrt_glyphs(t, pal.plot_text, lrt_cell(w, 2, lrt_sector(2))), 0u);

  // Statistics in the curve's colour scaled by 0.85; the name above them in the colour itself.
  const CurveColor c0 = w.curves[0].color;
  EXPECT_GT(lrt_glyphs(t, scaled_curve_colour(c0, 0.85), lrt_cell(w, 0, kLrtStatsCurve0)), 0u);
  EXPECT_EQ(lrt_glyphs(t, c0, lrt_cell(w, 0, kLrtStatsCurve0)), 0u);
  const ImRect first = lrt_cell(w, 0, kLrtStatsCurve0);
  const ImRect header{{first.Min.x, first.Min.y - 80.0f}, {first.Max.x, first.Min.y}};
  EXPECT_GT(lrt_glyphs(t, c0, header), 0u);
  ASSERT_TRUE(w.lap_stats);
  ASSERT_EQ(w.lap_stats->size(), 2u);
  // The "late" channel has no finite sample in the first lap.
  EXPECT_EQ((*w.lap_stats)[1][0].count, 0u);
  EXPECT_EQ((*w.lap_stats)[0][1].min, 300.0);
  EXPECT_EQ((*w.lap_stats)[0][1].max, 550.0);
}

// Wider than a narrow pane, the rows scroll sideways; a channel's name moves with them and
// stays over its statistics.
TEST(LapReportFrames, TheHeaderFollowsTheRowsScrolledSideways) {
  TimeWindows t(testing::report_session());
  PlotWindow& w = lrt_report(t, {0, 2});
  w.placement = PlotWindowPlacement{
      {testing::kReportOrigin.x, testing::kReportOrigin.y}, true, {300.0f, 420.0f}};
  t.frames(3);
  ImGuiWindow* body = lrt_body(w);
  ASSERT_NE(body, nullptr);
  ASSERT_GT(body->ScrollMax.x, 300.0f);
  ImGui::SetScrollX(body, 300.0f);
  t.frames(2);
  const CurveColor c0 = w.curves[0].color;
  const ImRect header{0, body->Pos.y - 80.0f, 1280, body->Pos.y};
  const fw::testing::DrawnExtent name =
      drawn_extent(t.ui, fw::to_im_u32({c0.r, c0.g, c0.b, c0.a}), Drawn::Glyphs, header);
  const CurveColor s0 = scaled_curve_colour(c0, 0.85);
  const fw::testing::DrawnExtent stats =
      drawn_extent(t.ui, fw::to_im_u32({s0.r, s0.g, s0.b, s0.a}), Drawn::Glyphs, body->Rect());
  ASSERT_GT(name.count, 0u);
  ASSERT_GT(stats.count, 0u);
  EXPECT_NEAR(name.bounds.GetCenter().x, stats.bounds.GetCenter().x, 12.0f);
}

TEST(LapReportFrames, ARowClickRequestsItsLapAndARightClickOpensTheChannelList) {
  ScopedLang lang(Lang::En);
  TimeWindows t(testing::report_session());
  PlotWindow& w = lrt_report(t, {0, 1, 2});
  t.cursor = 12.0;
  t.frames(3);
  const ImVec2 row2 = lrt_cell(w, 2, kLrtDuration).GetCenter();
  t.ui.click(row2, testing::report_body(t));
  EXPECT_EQ(w.pending_time_range, (XRange{55.0, 100.0}));
  EXPECT_EQ(t.cursor, 12.0);
  w.pending_time_range.reset();

  const ImVec2 row1 = lrt_cell(w, 1, kLrtLap).GetCenter();
  t.right_click(row1);
  ASSERT_TRUE(t.menu_open());
  EXPECT_FALSE(w.pending_time_range);
  // Its channel list: the remove button of the second curve.
  const auto remove = testing::report_popup_item_point(t, {1, "×"});
  ASSERT_TRUE(remove);
  t.ui.click(*remove, testing::report_body(t));
  ASSERT_EQ(w.curves.size(), 2u);
  EXPECT_EQ(w.curves[0].channel, 0u);
  EXPECT_EQ(w.curves[1].channel, 2u);
  t.frames(2);
  ASSERT_TRUE(w.lap_stats);
  EXPECT_EQ(w.lap_stats->size(), 2u);
  EXPECT_EQ((*w.lap_stats)[1][0].count, 0u);  // "late" is now the second row
}

TEST(LapReportFrames, WithoutLapsOneRunRowCoversTheRecordingAndWithoutDataNoTable) {
  TimeWindows t(testing::report_session());
  PlotWindow& w = testing::report_add(t, PlotKind::LapReport, {0});
  t.sector_durations = {{1.0, 2.0}};  // stale: the whole-file row has no sectors
  t.frames(3);
  ASSERT_NE(lrt_body(w), nullptr);
  const fw::Palette& pal = fw::current_palette();
  // The note above the table is in the highlight colour; a single row highlights nothing.
  const ImRect body = lrt_body(w)->Rect();
  EXPECT_GT(lrt_glyphs(t, pal.cursor, {{0, 0}, {1280, body.Min.y}}), 0u);
  EXPECT_EQ(lrt_glyphs(t, pal.cursor, body), 0u);
  EXPECT_EQ(lrt_glyphs(t, pal.plot_text, lrt_cell(w, 1, kLrtLap)), 0u);  // one row only
  // Its first statistic cell sits right after the duration: no sector columns.
  EXPECT_GT(
      lrt_glyphs(t, scaled_curve_colour(w.curves[0].color, 0.85), lrt_cell(w, 0, kLrtSector1)), 0u);
  t.ui.click(lrt_cell(w, 0, kLrtLap).GetCenter(), testing::report_body(t));
  EXPECT_EQ(w.pending_time_range, (XRange{0.0, 100.0}));

  TimeWindows empty(Dataset{});
  PlotWindow& none = testing::report_add(empty, PlotKind::LapReport, {});
  empty.frames(3);
  EXPECT_EQ(lrt_body(none), nullptr);
  EXPECT_GT(lrt_glyphs(empty, pal.text_muted, {}), 0u);
  EXPECT_FALSE(none.lap_stats);
}

TEST(LapReportFrames, ADroppedChannelGetsStatisticsAndAValueChangeRefreshesThem) {
  TimeWindows t(testing::report_session());
  PlotWindow& w = lrt_report(t, {});
  t.frames(2);
  testing::report_drop_channel(
      t, 0, {testing::kReportOrigin.x + 300.0f, testing::kReportOrigin.y + 250.0f});
  ASSERT_EQ(w.curves.size(), 1u);
  t.frames(2);
  ASSERT_TRUE(w.lap_stats);
  EXPECT_EQ((*w.lap_stats)[0][0].max, 300.0);
  EXPECT_GT(
      lrt_glyphs(t, scaled_curve_colour(w.curves[0].color, 0.85), lrt_cell(w, 0, kLrtStatsCurve0)),
      0u);

  // New values with the same range and length: only the data version tells them apart.
  Samples& values = t.data.channels[0].values;
  std::reverse(values.begin(), values.end());
  refresh_curve_cache(w.curves[0], t.data);
  t.frames(2);
  EXPECT_EQ((*w.lap_stats)[0][0].max, 1000.0);
  EXPECT_EQ((*w.lap_stats)[0][0].min, 700.0);
}

}  // namespace
}  // namespace vexo
