// The corner report in headless frames: the rows rebuilt when the cursor moves into another
// lap and kept inside the same lap, a click on a row posting the corner's span widened by a
// second, the groups of a comparison with each compared lap zoomed on its own times, the
// message without corners, and the table fitted to a pane a third of the window wide.

#include "plot_view/reports/corner_report_view.h"

#include <gtest/gtest.h>

#include "VexoFramework/testing/drawn_shapes.h"
#include "plot_model/common/plot_window.h"
#include "plot_view/report_tracks.h"
#include "plot_view/report_view_testing.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

testing::Circuit cv_circuit(double kmh) {
  return testing::make_circuit({{200, 90, 40}, {200, -90, 40}, {150, 60, 60}}, 300,
                               [kmh](double) { return kmh; });
}

struct CornerViewFixture : ::testing::Test, testing::HeadlessFrame {
  testing::ReportSession s = testing::report_session(
      {testing::drive_circuit(cv_circuit(100)), testing::drive_circuit(cv_circuit(80))});
  PlotWindow w = new_plot_window(4, "corners", {}, YLayoutOverlay{});
  double cursor = 1.0;
  std::vector<ComparedTrace> compared;
  FrameContext ctx;
  void view() override {
    ctx.compared = compared;
    corner_report(w, ctx, s.ds, cursor);
  }
  explicit CornerViewFixture(testing::HostWindow host = testing::report_host_window())
      : HeadlessFrame(host, Lang::En) {
    w.kind = PlotKind::CornerReport;
    // The flying laps 2 and 3 of four ("Lap 1" and "Lap 2").
    for (Lap& lap : s.laps) ++lap.number;
    ctx.laps = s.laps;
    ctx.lap_count = 4;
  }
  const CornerReportCache& cache() const { return *w.view_caches.corner_report; }
};

struct NarrowCornerView : CornerViewFixture {
  NarrowCornerView() : CornerViewFixture(testing::report_host_window(330)) {}
};

TEST_F(CornerViewFixture, RowsFollowTheLapUnderTheCursor) {
  ui.frames(2, body);
  ASSERT_TRUE(w.view_caches.corner_report);
  ASSERT_EQ(cache().key.laps.size(), 1u);  // the fastest other lap is not added here
  EXPECT_EQ(cache().key.laps[0].label, "Lap 1");
  ASSERT_EQ(cache().rows.size(), 3u);
  const double lap1_time = cache().rows[0].metrics.duration_s;

  w.view_caches.corner_report->rows[0].lap_label = "mark";
  cursor = s.laps[0].end - 2.0;
  ui.frame(body);
  EXPECT_EQ(cache().rows[0].lap_label, "mark");

  cursor = s.laps[1].start + 3.0;
  ui.frame(body);
  EXPECT_EQ(cache().key.laps[0].label, "Lap 2");
  ASSERT_EQ(cache().rows.size(), 3u);
  EXPECT_EQ(cache().rows[0].lap_label, "Lap 2");
  EXPECT_NEAR(cache().rows[0].metrics.duration_s, lap1_time * 100.0 / 80.0, 0.05);
}

TEST_F(CornerViewFixture, ClickOnARowZoomsOnTheCornerWidenedByASecond) {
  const auto& host = body;
  ui.frames(2, host);
  const auto at = testing::report_row_point(ui, host, "corner_rep_4", 1);
  ASSERT_TRUE(at);
  ui.click(*at, host);
  ASSERT_TRUE(w.pending_time_range);
  const CornerMetrics& m = cache().rows[1].metrics;
  EXPECT_EQ(*w.pending_time_range, (XRange{m.t_entry - 1.0, m.t_exit + 1.0}));
}

TEST_F(CornerViewFixture, ComparedLapsInGroupsEachZoomedOnItsOwnTimes) {
  testing::ReportSession other =
      testing::report_session({testing::drive_circuit(cv_circuit(90))}, true, "other.v3d");
  compared = {
      {.label = "main · 1", .dataset = &s.ds, .start = s.laps[0].start, .end = s.laps[0].end},
      {.label = "main · 2", .dataset = &s.ds, .start = 5000, .end = 5100},  // no path
      {.label = "other · 1",
       .dataset = &other.ds,
       .start = other.laps[0].start,
       .end = other.laps[0].end},
  };
  const auto& host = body;
  ui.frames(2, host);
  ASSERT_EQ(cache().rows.size(), 6u);
  EXPECT_EQ(cache().rows[0].lap_label, "main · 1");
  EXPECT_EQ(cache().rows[1].lap_label, "other · 1");
  EXPECT_TRUE(cache().rows[2].starts_group);
  EXPECT_GT(cache().rows[1].delta, 0.0);
  // Row 1 is the compared file's: its own times, on its own session.
  const auto at = testing::report_row_point(ui, host, "corner_rep_4", 1);
  ASSERT_TRUE(at);
  ui.click(*at, host);
  ASSERT_TRUE(w.pending_time_range);
  const CornerMetrics& m = cache().rows[1].metrics;
  EXPECT_EQ(*w.pending_time_range, (XRange{m.t_entry - 1.0, m.t_exit + 1.0}));
  EXPECT_LT(m.t_exit, other.laps[0].end);
}

TEST_F(CornerViewFixture, NoCornerKeepsTheEmptyRowsAndTheBar) {
  w.settings.time.corner_cfg->min_angle_deg = 175;
  ui.frames(3, body);
  ASSERT_TRUE(w.view_caches.corner_report);
  EXPECT_TRUE(cache().rows.empty());
  // The thresholds stay editable above the message.
  EXPECT_TRUE(testing::report_widget_point(ui, body, {"corner_report", "##min_angle"}));
  EXPECT_EQ(w.settings.time.corner_cfg->min_angle_deg, 175);
}

// A third of the window wide the table fits the pane: every text inside it, no sideways
// scroll that would take the rows away from their header, the rows still answering a click;
// alone and comparing (lap labels too long for their column), in both languages.
TEST_F(NarrowCornerView, TheTableFitsAThirdOfTheWindow) {
  testing::ReportSession other =
      testing::report_session({testing::drive_circuit(cv_circuit(90))}, true, "other.v3d");
  const std::vector<ComparedTrace> entries{
      {.label = "main.v3d \u00b7 Lap 1 (reference)",
       .dataset = &s.ds,
       .start = s.laps[0].start,
       .end = s.laps[0].end},
      {.label = "other.v3d \u00b7 Lap 1",
       .dataset = &other.ds,
       .start = other.laps[0].start,
       .end = other.laps[0].end},
  };
  for (const bool comparing : {false, true}) {
    for (const Lang lang : {Lang::Fr, Lang::En}) {
      ScopedLang scoped(lang);
      compared = comparing ? entries : std::vector<ComparedTrace>{};
      ui.frames(3, body);
      ASSERT_FALSE(cache().rows.empty());
      for (const ImU32 colour : fw::testing::glyph_colors(ui, {0, 0, 1280, 800})) {
        const ImRect text = glyphs(colour).bounds;
        EXPECT_GE(text.Min.x, area.Min.x - 0.5f) << comparing;
        EXPECT_LE(text.Max.x, area.Max.x + 0.5f) << comparing;
      }
      ImGuiWindow* rows = testing::find_window_by_part("corner_rep_4");
      ASSERT_TRUE(rows);
      EXPECT_EQ(rows->ScrollMax.x, 0.0f) << comparing;
      const auto at = testing::report_row_point(ui, body, "corner_rep_4", 1);
      ASSERT_TRUE(at) << comparing;
      w.pending_time_range.reset();
      ui.click(*at, body);
      const CornerMetrics& m = cache().rows[1].metrics;
      EXPECT_EQ(w.pending_time_range, (XRange{m.t_entry - 1.0, m.t_exit + 1.0})) << comparing;
    }
  }
}

}  // namespace
}  // namespace vexo
