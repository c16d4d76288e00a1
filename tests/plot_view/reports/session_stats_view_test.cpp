// Session summaries in headless frames: "No data." alone without laps or time base, rows
// computed once and not again while nothing changes, the threshold field clamped to 100 …
// 200 % and bringing slow laps into the averages, and a refresh after a calibration.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "plot_view/time_window_fixture.h"
#include "testing/headless_item_lookup.h"
#include "testing/headless_typing.h"
#include "testing/plot_window_cursor.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using testing::TimeWindows;

// 400 s at 10 Hz with a speed channel in km/h; laps of 90, 91, 95 and 124 s from 0, the
// flying laps 2 to 5 of six, so that each of them counts.
Dataset svt_session() {
  const std::size_t n = 4001;
  std::vector<double> speed(n, 100.0);
  speed[1500] = 190.0;  // inside lap 2 (90 … 181 s)
  return testing::session_of(n, 0.1, {{"gps_speed_kmh", speed}});
}

std::vector<Lap> svt_laps() {
  return {{2, 0.0, 90.0, false},
          {3, 90.0, 181.0, false},
          {4, 181.0, 276.0, false},
          {5, 276.0, 400.0, false}};
}

PlotWindow& svt_add(TimeWindows& t) {
  t.laps = svt_laps();
  t.context.lap_count = 6;
  PlotWindow w = new_plot_window(t.windows.size(), "stats", {}, YLayoutSharedAuto{});
  w.kind = PlotKind::SessionStats;
  w.placement = PlotWindowPlacement{{20.0f, 20.0f}, true, {760.0f, 420.0f}};
  t.windows.push_back(std::move(w));
  return t.windows.back();
}

std::function<void()> svt_body(TimeWindows& t) {
  return [&t] {
    t.build_context();
    for (PlotWindow& w : t.windows)
      testing::show_plot_window_at(w, t.context, t.data, t.cursor, {0, 0, 1280, 800});
  };
}

// The threshold field, found along the line of the first dimmed label, "Laps kept ≤".
std::optional<ImVec2> svt_keep_field(TimeWindows& t, const PlotWindow& w) {
  ImGuiWindow* win = testing::find_window_by_part("###plot_window" + std::to_string(w.id));
  if (!win) return std::nullopt;
  const ImGuiID id = testing::window_item_id(win, {"plot_body", "keep_pct"});
  t.frame();
  const fw::testing::DrawnExtent muted =
      fw::testing::drawn_extent(t.ui, fw::to_im_u32(fw::current_palette().text_muted),
                                fw::testing::Drawn::Glyphs, win->Rect());
  if (muted.count == 0) return std::nullopt;
  const ImVec2 start{muted.bounds.Min.x, muted.bounds.Min.y + 6.0f};
  return testing::point_on_item_rightwards(t.ui, svt_body(t), id, start, start.x + 500.0f, 6.0f);
}

TEST(SessionStatsViewFrames, NoDataAloneWithoutLapsOrTimeBase) {
  ScopedLang lang(Lang::En);
  TimeWindows t(Dataset{});
  PlotWindow& w = svt_add(t);
  t.laps.clear();
  t.frames(3);
  EXPECT_TRUE(w.view_caches.session_stats.sheet.no_data);
  EXPECT_FALSE(svt_keep_field(t, w));  // not even the threshold bar
}

TEST(SessionStatsViewFrames, RowsComputedOnceThenTheThresholdField) {
  ScopedLang lang(Lang::En);
  TimeWindows t(svt_session());
  PlotWindow& w = svt_add(t);
  t.frames(5);
  const SessionStatsCache& cache = w.view_caches.session_stats;
  EXPECT_EQ(cache.speed_computations, 1u);
  EXPECT_EQ(cache.sheet_computations, 1u);
  EXPECT_EQ(cache.sheet.kept_text, "3 / 4 laps");
  ASSERT_EQ(cache.sheet.speed_rows.size(), 2u);
  EXPECT_EQ(cache.sheet.speed_rows[0].value, "190.0 km/h   (Lap 2)");
  // The best lap's value is drawn in the highlight colour.
  const ImU32 highlight = fw::to_im_u32(fw::current_palette().cursor);
  EXPECT_GT(fw::testing::drawn_extent(t.ui, highlight, fw::testing::Drawn::Glyphs).count, 0u);

  const auto field = svt_keep_field(t, w);
  ASSERT_TRUE(field);
  testing::type_into_field(t.ui, svt_body(t), *field, 2, "140");
  EXPECT_EQ(w.settings.time.keep_pct, 140.0);
  t.frames(2);
  EXPECT_EQ(cache.sheet.kept_text, "4 / 4 laps");
  EXPECT_EQ(cache.speed_computations, 1u);  // the threshold leaves the speed scan alone

  // The field keeps its value within 100 … 200 %.
  testing::type_into_field(t.ui, svt_body(t), *field, 2, "250");
  EXPECT_EQ(w.settings.time.keep_pct, 200.0);
  testing::type_into_field(t.ui, svt_body(t), *field, 2, "50");
  EXPECT_EQ(w.settings.time.keep_pct, 100.0);
  t.frames(2);
  EXPECT_EQ(cache.sheet.kept_text, "1 / 4 laps");

  // A calibration of the speed channel refreshes the top speed.
  t.data.channels[0].cal = ChannelCal{0.5, 0.0, "km/h"};
  t.frames(2);
  EXPECT_EQ(cache.sheet.speed_rows[0].value, "95.0 km/h   (Lap 2)");
}

// In a pane too narrow for them, the values end in an ellipsis inside the pane rather than
// running past its edge, where the renderer would cut a letter in two.
TEST(SessionStatsViewFrames, ValuesEndInAnEllipsisInsideANarrowPane) {
  ScopedLang lang(Lang::En);
  TimeWindows t(svt_session());
  PlotWindow& w = svt_add(t);
  w.placement = PlotWindowPlacement{{20.0f, 20.0f}, true, {260.0f, 420.0f}};
  t.frames(4);
  ImGuiWindow* win = testing::find_window_by_part("###plot_window" + std::to_string(w.id));
  ASSERT_TRUE(win);
  // The best lap's value, alone in its colour, and its last glyph quad.
  const ImU32 highlight = fw::to_im_u32(fw::current_palette().cursor);
  const ImDrawVert* last = nullptr;
  for (const fw::testing::DrawnCommand& d : t.ui.draws()) {
    for (const ImDrawVert& v : d.vertices) {
      if (v.col == highlight) last = &v;
    }
  }
  ASSERT_TRUE(last);
  EXPECT_LE(last->pos.x, win->WorkRect.Max.x + 0.5f);
  bool an_ellipsis = false;
  for (ImFont* font : ImGui::GetIO().Fonts->Fonts) {
    const ImFontGlyph* dots = font->FindGlyph(0x2026);
    an_ellipsis |= dots && last->uv.x >= dots->U0 - 1e-6f && last->uv.x <= dots->U1 + 1e-6f &&
                   last->uv.y >= dots->V0 - 1e-6f && last->uv.y <= dots->V1 + 1e-6f;
  }
  EXPECT_TRUE(an_ellipsis);
}

}  // namespace
}  // namespace vexo
