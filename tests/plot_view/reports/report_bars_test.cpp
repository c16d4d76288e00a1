// The settings bars above the corner, delta and session summary tables in headless frames:
// every dimmed label stands on the baseline of the fields and choices beside it, in both
// languages, and in a narrow pane the corner bar's count goes under the fields instead of
// off the pane's edge.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "plot_model/common/plot_window.h"
#include "plot_view/report_tracks.h"
#include "plot_view/report_view_testing.h"
#include "plot_view/reports/corner_report_view.h"
#include "plot_view/reports/delta_report_view.h"
#include "plot_view/reports/session_stats_view.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

enum class BarView { Corner, Delta, Session };

struct BarHost : testing::HeadlessFrame {
  BarHost(BarView shown, float width)
      : HeadlessFrame(testing::report_host_window(width), std::nullopt), shown(shown) {
    w.kind = shown == BarView::Corner  ? PlotKind::CornerReport
             : shown == BarView::Delta ? PlotKind::DeltaReport
                                       : PlotKind::SessionStats;
    // Step mode puts a field on the delta bar beside its label and choices.
    w.settings.time.seg_mode = SegMode::Step;
    for (Lap& lap : s.laps) ++lap.number;
    ctx.laps = s.laps;
    ctx.lap_count = s.laps.size() + 2;
  }
  void view() override {
    switch (shown) {
      case BarView::Corner:
        corner_report(w, ctx, s.ds, 1.0);
        break;
      case BarView::Delta:
        delta_report(w, ctx, s.ds, 1.0);
        break;
      case BarView::Session:
        session_stats(w, ctx, s.ds);
        break;
    }
  }
  // The baselines of the dimmed labels and of the fields' and choices' texts on the bar's
  // first line.
  std::vector<float> first_line_baselines() {
    const ImRect line{area.Min, {area.Max.x, area.Min.y + ImGui::GetFrameHeight()}};
    std::vector<float> all;
    for (const ImU32 colour :
         {fw::to_im_u32(fw::current_palette().text_muted), ImGui::GetColorU32(ImGuiCol_Text)}) {
      const std::vector<float> b = fw::testing::glyph_baselines(ui, colour, line);
      all.insert(all.end(), b.begin(), b.end());
    }
    return all;
  }

  BarView shown;
  testing::ReportSession s = testing::report_session(
      {testing::drive_circuit(testing::make_circuit({{200, 90, 40}, {200, -90, 40}}, 300,
                                                    [](double) { return 100.0; })),
       testing::drive_circuit(testing::make_circuit({{200, 90, 40}, {200, -90, 40}}, 300,
                                                    [](double) { return 90.0; }))});
  PlotWindow w = new_plot_window(5, "bar", {}, YLayoutOverlay{});
  FrameContext ctx;
};

TEST(ReportBars, LabelsStandOnTheBaselineOfTheFieldsBesideThem) {
  for (const BarView shown : {BarView::Corner, BarView::Delta, BarView::Session}) {
    for (const Lang lang : {Lang::Fr, Lang::En}) {
      ScopedLang scoped(lang);
      BarHost h(shown, 1000);
      h.ui.frames(3, h.body);
      const std::vector<float> baselines = h.first_line_baselines();
      ASSERT_GE(baselines.size(), 2u) << static_cast<int>(shown);
      // Glyphs are placed on whole pixels.
      EXPECT_LE(baselines.back() - baselines.front(), 1.0f)
          << static_cast<int>(shown) << " " << static_cast<int>(lang);
    }
  }
}

TEST(ReportBars, TheCornerCountGoesUnderTheFieldsInANarrowPane) {
  for (const Lang lang : {Lang::Fr, Lang::En}) {
    ScopedLang scoped(lang);
    for (const float width : {1000.0f, 330.0f}) {
      BarHost h(BarView::Corner, width);
      h.ui.frames(3, h.body);
      // The table's texts share the labels' colour, and stand lower than a line of fields.
      const ImU32 weak = fw::to_im_u32(fw::current_palette().text_muted);
      const float bar_bottom = h.area.Min.y + 2.0f * ImGui::GetFrameHeightWithSpacing();
      const ImRect bar{0, h.area.Min.y, 1280, bar_bottom};
      EXPECT_LE(h.glyphs(weak, bar).bounds.Max.x, h.area.Max.x) << width;
      std::vector<float> lines = fw::testing::glyph_baselines(h.ui, weak);
      ASSERT_FALSE(lines.empty());
      const float second = lines.front() + ImGui::GetFrameHeightWithSpacing();
      std::erase_if(lines, [second](float b) { return b > second + 0.5f; });
      // "Max radius", "Min angle" and the count on one line, or the count on the next one.
      EXPECT_EQ(lines.size(), width > 500.0f ? 1u : 2u) << width;
    }
  }
}

}  // namespace
}  // namespace vexo
