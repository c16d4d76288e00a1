// Hosting plot windows: where a dropped channel goes by kind and which colour it takes, the
// maximized placement, and the placeholder bodies of the kinds without a view yet.

#include "plot_view/common/plot_host.h"

#include <gtest/gtest.h>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/testing/headless.h"
#include "plot_view/plot_testing.h"
#include "testing/headless_item_lookup.h"
#include "testing/plot_window_cursor.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

Dataset channels(std::size_t n) {
  std::vector<std::pair<std::string, std::vector<double>>> list;
  for (std::size_t i = 0; i < n; ++i) list.push_back({"c" + std::to_string(i), {0, 1, 2}});
  return testing::session_of(3, 1.0, std::move(list));
}

CurveColor series(std::size_t k) {
  const fw::Color c = fw::current_palette().series[k % 8];
  return {c.r, c.g, c.b, c.a};
}

PlotWindow window_of(PlotKind kind) {
  PlotWindow w = new_plot_window(0, "w", {}, YLayoutOverlay{});
  w.kind = kind;
  return w;
}

TEST(DroppedChannel, GgKeepsTheLateralAndReplacesTheLongitudinal) {
  const Dataset ds = channels(3);
  PlotWindow w = window_of(PlotKind::Gg);
  for (std::size_t c : {0u, 1u, 2u}) EXPECT_TRUE(add_dropped_channel(w, ds, c));
  ASSERT_EQ(w.curves.size(), 2u);
  EXPECT_EQ(w.curves[0].channel, 0u);
  EXPECT_EQ(w.curves[1].channel, 2u);
  EXPECT_EQ(w.curves[1].color, series(2));
}

TEST(DroppedChannel, XyTakesItsXCurveFirstAndTheXChannelAgainAsY) {
  const Dataset ds = channels(2);
  PlotWindow w = window_of(PlotKind::Xy);
  add_dropped_channel(w, ds, 0);
  ASSERT_EQ(w.xy_x_curves.size(), 1u);
  EXPECT_EQ(w.xy_x_curves[0].color, series(0));
  add_dropped_channel(w, ds, 1);
  EXPECT_EQ(w.curves[0].color, series(1));
  EXPECT_TRUE(add_dropped_channel(w, ds, 0));  // the X curves are not looked at
  EXPECT_EQ(w.curves.size(), 2u);
  EXPECT_FALSE(add_dropped_channel(w, ds, 1));  // already a Y curve
}

TEST(DroppedChannel, NinthTimeCurveWrapsToTheFirstColour) {
  const Dataset ds = channels(9);
  PlotWindow w = window_of(PlotKind::Time);
  for (std::size_t c = 0; c < 9; ++c) add_dropped_channel(w, ds, c);
  EXPECT_EQ(w.curves[8].color, series(0));
  EXPECT_EQ(w.curves[8].full_max, 2.0);  // displayed values computed on the drop
}

TEST(MaximizedPlacement, FillsTheAreaLessTheMarginsWithAFloor) {
  const PlotWindowPlacement p = maximized_placement({10, 20, 100, 40}, 12, 12);
  EXPECT_EQ(p.position, (Vec2f{10, 20}));
  EXPECT_TRUE(p.force_size);
  EXPECT_EQ(p.size, (Vec2f{88, 30}));
  EXPECT_EQ(maximized_placement({0, 0, 10, 10}, 12, 12).size, (Vec2f{60, 30}));
}

TEST(ShowPlotWindow, ClosedShowsNothingMaximizeAppliesOnceAndOtherKindsShowAPlaceholder) {
  fw::testing::HeadlessUi ui;
  const Dataset ds = channels(1);
  double cursor = 0;
  PlotWindow w = window_of(PlotKind::Psd);
  std::optional<ShownWindow> shown;
  w.maximize_request = true;
  ui.frames(2, [&] {
    shown = testing::show_plot_window_at(w, FrameContext{}, ds, cursor, {0, 30, 1000, 600});
  });
  ASSERT_TRUE(shown);
  EXPECT_FALSE(w.maximize_request);
  EXPECT_FALSE(w.placement);
  EXPECT_FLOAT_EQ(shown->left, 0.0f);
  EXPECT_FLOAT_EQ(shown->top, 30.0f);
  EXPECT_FLOAT_EQ(shown->right, 1000.0f);
  EXPECT_FLOAT_EQ(shown->bottom, 630.0f);
  EXPECT_FALSE(shown->dragged);
  w.open = false;
  ui.frame([&] {
    shown = testing::show_plot_window_at(w, FrameContext{}, ds, cursor, {0, 30, 1000, 600});
  });
  EXPECT_FALSE(shown);
}

// A window draws with the palette its frame's context names, whatever palette is in use
// while it draws: every window of a frame takes the colours the frame started with.
TEST(ShowPlotWindow, DrawsWithTheContextsPaletteNotTheOneInUse) {
  fw::testing::HeadlessUi ui;
  const Dataset ds = channels(1);
  PlotWindow w = window_of(PlotKind::Gauge);
  add_dropped_channel(w, ds, 0);
  double cursor = 1.0;
  FrameContext ctx;
  const fw::Palette* in_use = nullptr;
  ui.frames(2, [&] {
    in_use = &fw::current_palette();
    for (const fw::Palette& p : fw::kPalettes) {
      if (p.cursor != in_use->cursor) ctx.palette = &p;
    }
    testing::show_plot_window_at(w, ctx, ds, cursor, {0, 30, 1000, 600});
  });
  ASSERT_TRUE(ctx.palette);
  // The needle is drawn in the cursor colour.
  EXPECT_GT(ui.count_vertices(fw::to_im_u32(ctx.palette->cursor)), 0u);
  EXPECT_EQ(ui.count_vertices(fw::to_im_u32(in_use->cursor)), 0u);
}

// A formula read from another file names inputs this one lacks: whatever the kind, its empty
// plot carries the note, painted in the weak text colour (a formula on inputs that exist,
// just as empty, paints none).
TEST(ShowPlotWindow, EveryKindNamesTheInputsAFormulaLacks) {
  const auto weak_glyphs = [](PlotKind kind, const char* formula) {
    fw::testing::HeadlessUi ui;
    Dataset ds = channels(1);
    Channel f;
    f.name = "ratio";
    f.formula = formula;
    ds.channels.push_back(std::move(f));
    PlotWindow w = window_of(kind);
    add_dropped_channel(w, ds, 1);
    double cursor = 0;
    ImU32 weak = 0;
    ui.frames(3, [&] {
      weak = ImGui::GetColorU32(ImGuiCol_TextDisabled);
      testing::show_plot_window_at(w, FrameContext{}, ds, cursor, {0, 30, 1000, 600});
    });
    return ui.count_vertices(weak);
  };
  for (const PlotKind kind : {PlotKind::Time, PlotKind::Xy, PlotKind::Table, PlotKind::Histogram,
                              PlotKind::Trend, PlotKind::Psd, PlotKind::Rainfall, PlotKind::Xyz,
                              PlotKind::Gg, PlotKind::Bars, PlotKind::Gauge, PlotKind::Value}) {
    EXPECT_GT(weak_glyphs(kind, "brake_front / brake_rear"), weak_glyphs(kind, "c0 * 2"))
        << "kind " << static_cast<int>(kind);
  }
}

// The reports lay out their texts from the body's corner, where the body's outline runs:
// their first letters keep the frame padding from it, in English as in French.
TEST(ShowPlotWindow, ReportTextsKeepClearOfTheBodysOutline) {
  for (const Lang lang : {Lang::Fr, Lang::En}) {
    for (const PlotKind kind : {PlotKind::LapReport, PlotKind::CornerReport, PlotKind::DeltaReport,
                                PlotKind::SessionStats}) {
      ScopedLang scoped(lang);
      fw::testing::HeadlessUi ui;
      const Dataset ds = channels(1);
      PlotWindow w = window_of(kind);
      w.title = "";
      double cursor = 0;
      ImRect shown;
      float body_left = 0.0f;
      float padding = 0.0f;
      ui.frames(3, [&] {
        testing::show_plot_window_at(w, FrameContext{}, ds, cursor, {0, 30, 1000, 600});
        padding = ImGui::GetStyle().FramePadding.x;
      });
      ImGuiWindow* win = testing::find_window_by_part("###plot_window" + std::to_string(w.id));
      ASSERT_TRUE(win);
      shown = win->InnerClipRect;
      body_left = win->ContentRegionRect.Min.x;
      float left = FLT_MAX;
      for (const ImU32 colour : fw::testing::glyph_colors(ui, shown)) {
        left = std::min(
            left,
            fw::testing::drawn_extent(ui, colour, fw::testing::Drawn::Glyphs, shown).bounds.Min.x);
      }
      ASSERT_LT(left, FLT_MAX) << "kind " << static_cast<int>(kind);
      EXPECT_GE(left, body_left + padding - 0.5f) << "kind " << static_cast<int>(kind);
    }
  }
}

}  // namespace
}  // namespace vexo
