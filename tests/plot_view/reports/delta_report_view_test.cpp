// The delta report in headless frames: no data, the rows rebuilt when the cursor moves into
// another lap and kept inside the same lap, the mode buttons and the step field, a click on
// a segment posting the zoom request, comparison entries read on their own sessions, and the
// header that follows the rows scrolled sideways in a narrow pane.

#include "plot_view/reports/delta_report_view.h"

#include <gtest/gtest.h>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/theme.h"
#include "plot_model/common/plot_window.h"
#include "plot_view/report_tracks.h"
#include "plot_view/report_view_testing.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using testing::drive_north;

struct DeltaViewFixture : ::testing::Test, testing::HeadlessFrame {
  // Lap 1 at 10 m/s, lap 2 at 8 m/s, lap 3 at 9 m/s, 1000 m each.
  testing::ReportSession s = testing::report_session(
      {drive_north(1000, 10.0), drive_north(1000, 8.0), drive_north(1000, 9.0)});
  PlotWindow w = new_plot_window(7, "delta", {}, YLayoutOverlay{});
  double cursor = 1.0;
  std::vector<ComparedTrace> compared;
  FrameContext ctx;
  void view() override {
    ctx.compared = compared;
    delta_report(w, ctx, s.ds, cursor);
  }
  explicit DeltaViewFixture(testing::HostWindow host = testing::report_host_window())
      : HeadlessFrame(host) {
    w.kind = PlotKind::DeltaReport;
    // The flying laps 2 to 4 of five ("Lap 1" to "Lap 3"), so that each of them counts.
    for (Lap& lap : s.laps) ++lap.number;
    ctx.laps = s.laps;
    ctx.lap_count = 5;
    w.settings.time.seg_mode = SegMode::Step;
  }
  const DeltaReportCache& cache() const { return *w.view_caches.delta_report; }
};

TEST_F(DeltaViewFixture, NoDataDrawsNothingElse) {
  s.ds = Dataset{};
  cursor = 0.0;
  ctx.laps = {};
  ui.frames(2, body);
  EXPECT_FALSE(w.view_caches.delta_report);
  EXPECT_EQ(w.settings.time.seg_mode, SegMode::Step);
}

TEST_F(DeltaViewFixture, ReferenceFollowsTheCursorIntoAnotherLap) {
  ui.frames(2, body);
  ASSERT_TRUE(w.view_caches.delta_report);
  ASSERT_EQ(cache().key.laps.size(), 2u);
  EXPECT_EQ(cache().key.laps[0].label, "Lap 1");
  EXPECT_EQ(cache().key.laps[1].label, "Lap 3 (meilleur)");
  EXPECT_EQ(cache().rows.size(), 5u);
  // Lap 3 against lap 1: 200 / 9 − 200 / 10 s lost on every step.
  EXPECT_NEAR(cache().rows[0].deltas[0].segment_delta, 200.0 / 9.0 - 20.0, 1e-6);

  // Inside the same lap the rows stay.
  w.view_caches.delta_report->rows[0].label = "mark";
  cursor = s.laps[0].end - 1.0;
  ui.frame(body);
  EXPECT_EQ(cache().rows[0].label, "mark");

  // Into lap 2: lap 2 is the reference, lap 1 now the fastest other.
  cursor = s.laps[1].start + 5.0;
  ui.frame(body);
  EXPECT_EQ(cache().key.laps[0].label, "Lap 2");
  EXPECT_EQ(cache().key.laps[1].label, "Lap 1 (meilleur)");
  EXPECT_NE(cache().rows[0].label, "mark");
  EXPECT_NEAR(cache().rows[0].reference_time, 25.0, 1e-6);
  EXPECT_NEAR(cache().rows[0].deltas[0].segment_delta, -5.0, 1e-6);
}

TEST_F(DeltaViewFixture, ClickOnASegmentZoomsOntoTheReferencesPassage) {
  const auto& host = body;
  ui.frames(2, host);
  const auto at = testing::report_row_point(ui, host, "delta_rep_7", 2);
  ASSERT_TRUE(at);
  EXPECT_FALSE(w.pending_time_range);
  ui.click(*at, host);
  ASSERT_TRUE(w.pending_time_range);
  const auto& range = *cache().rows[2].time_range;
  EXPECT_EQ(*w.pending_time_range, (XRange{range.first, range.second}));
  EXPECT_NEAR(w.pending_time_range->lo, s.laps[0].start + 40.0, 1e-6);
  EXPECT_NEAR(w.pending_time_range->hi, s.laps[0].start + 60.0, 1e-6);
}

TEST_F(DeltaViewFixture, ModeButtonsAndTheStepField) {
  const auto& host = body;
  ui.frames(2, host);
  const auto corners =
      testing::report_widget_point(ui, host, {"delta_report", "Virages##seg_corners"});
  ASSERT_TRUE(corners);
  ui.click(*corners, host);
  EXPECT_EQ(w.settings.time.seg_mode, SegMode::Corners);
  ui.frame(host);
  EXPECT_EQ(cache().key.mode, SegMode::Corners);
  // A straight has no corner: the whole lap is one last segment.
  ASSERT_EQ(cache().rows.size(), 1u);
  EXPECT_EQ(cache().rows[0].label, "fin");
  // The step field exists in Step mode only.
  EXPECT_FALSE(testing::report_widget_point(ui, host, {"delta_report", "##seg_step_m"}));

  const auto sectors =
      testing::report_widget_point(ui, host, {"delta_report", "Secteurs##seg_sectors"});
  ASSERT_TRUE(sectors);
  ui.click(*sectors, host);
  ui.frame(host);
  EXPECT_EQ(w.settings.time.seg_mode, SegMode::Sectors);
  ASSERT_EQ(cache().rows.size(), 1u);
  EXPECT_EQ(cache().rows[0].label, "S1");

  const auto step = testing::report_widget_point(ui, host, {"delta_report", "Pas##seg_step"});
  ASSERT_TRUE(step);
  ui.click(*step, host);
  ui.frame(host);
  EXPECT_EQ(w.settings.time.seg_mode, SegMode::Step);
  EXPECT_TRUE(testing::report_widget_point(ui, host, {"delta_report", "##seg_step_m"}));
  EXPECT_EQ(w.settings.time.seg_step_m, 200.0);
}

TEST_F(DeltaViewFixture, ComparisonEntriesOnTheirOwnSessions) {
  testing::ReportSession other =
      testing::report_session({drive_north(1000, 5.0)}, true, "other.v3d");
  // The first entry has no fixes in its span: the second is the reference.
  compared = {
      {.label = "main · vide", .dataset = &s.ds, .start = 9000, .end = 9100},
      {.label = "other · 1",
       .dataset = &other.ds,
       .start = other.laps[0].start,
       .end = other.laps[0].end},
      {.label = "main · 1", .dataset = &s.ds, .start = s.laps[0].start, .end = s.laps[0].end},
  };
  ui.frames(2, body);
  ASSERT_EQ(cache().reference, 1u);
  ASSERT_EQ(cache().rows.size(), 5u);
  ASSERT_EQ(cache().rows[0].deltas.size(), 2u);
  EXPECT_TRUE(std::isnan(cache().rows[0].deltas[0].segment_delta));
  EXPECT_NEAR(cache().rows[0].deltas[1].segment_delta, -20.0, 1e-6);
  EXPECT_NEAR(cache().rows[4].deltas[1].cumulative_delta, -100.0, 1e-6);
  EXPECT_NEAR(cache().total, 200.0, 1e-6);
}

struct NarrowDeltaView : DeltaViewFixture {
  NarrowDeltaView() : DeltaViewFixture(testing::report_host_window(250)) {}
};

// Wider than the pane, the rows scroll sideways; the header over them moves with them, so
// that every title stays over its column.
TEST_F(NarrowDeltaView, TheHeaderFollowsTheRowsScrolledSideways) {
  ui.frames(3, body);
  ImGuiWindow* rows = testing::find_window_by_part("delta_rep_7");
  ASSERT_TRUE(rows);
  ASSERT_GT(rows->ScrollMax.x, 40.0f);
  // The second header row, "Δ" and "cumul", just above the rows.
  const ImRect titles{0, rows->Pos.y - fw::pt(18.0f) - 8.0f, 1280, rows->Pos.y};
  const ImU32 muted = fw::to_im_u32(fw::current_palette().text_muted);
  const float before = glyphs(muted, titles).bounds.Min.x;
  ImGui::SetScrollX(rows, 40.0f);
  ui.frames(2, body);
  ASSERT_EQ(rows->Scroll.x, 40.0f);
  EXPECT_NEAR(glyphs(muted, titles).bounds.Min.x, before - 40.0f, 1.0f);
}

}  // namespace
}  // namespace vexo
