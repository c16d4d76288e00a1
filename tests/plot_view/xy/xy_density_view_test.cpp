// The Smooth and Percent modes of the X/Y view drawn in headless frames: the cells, their
// shares and colours, and the cursor's ring and share.

#include "plot_view/xy/xy_density_view.h"

#include <gtest/gtest.h>

#include <functional>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/testing/headless.h"
#include "plot_model/xy/xy_model.h"
#include "plot_view/plot_testing.h"
#include "plot_view/time_window_fixture.h"
#include "testing/headless_frame.h"
#include "testing/plot_window_cursor.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

ImU32 xy_density_u32(PremulRgba c) {
  return fw::to_im_u32({c.r, c.g, c.b, c.a});
}

struct XyDensityHost : testing::HeadlessFrame {
  Dataset ds;
  PlotWindow w = new_plot_window(9, "xy", {}, YLayoutLanes{});
  double cursor = -1.0;
  void view() override { xy_density_view(w, ds, cursor, fw::current_palette()); }

  XyDensityHost(std::vector<double> xs, std::vector<double> ys, XyMode mode)
      : HeadlessFrame(testing::HostWindow{.name = "xy_density_host"}, std::nullopt) {
    const std::size_t n = xs.size();
    ds = testing::session_of(n, 1.0,
                             {{"x", std::move(xs)}, {"y", std::move(ys)}, {"z", testing::ramp(n)}});
    w.kind = PlotKind::Xy;
    w.settings.xy.xy_mode = mode;
    for (std::size_t c : {0u, 1u, 2u}) w.curves.push_back(new_plot_curve(c, {}, ds));
    xy_prepare_curves(w);
  }
  std::size_t glyphs(const fw::Color& c, ImRect within = {}) {
    return HeadlessFrame::glyphs(fw::to_im_u32(c), within).count;
  }
  // Where the cells of a colour were painted, a pixel wider on every side.
  ImRect cells_of(ImU32 colour) {
    ImRect r = shapes(colour).bounds;
    r.Expand(1.0f);
    return r;
  }
};

TEST(XyDensityText, ShareOfTheCountedPairsWithOneDecimal) {
  ScopedLang lang(Lang::En);
  EXPECT_EQ(xy_cell_share_text(2, 8), "25.0");
  EXPECT_EQ(xy_cell_share_text(3, 0), "300.0");  // never a division by zero
  lang.set(Lang::Fr);
  EXPECT_EQ(xy_cell_share_text(1, 8), "12,5");
}

TEST(XyDensityColour, FullestCellTakesTheRampsEndAQuarterItsMiddle) {
  EXPECT_EQ(xy_density_color(40, 40), heat_color(1.0f));
  EXPECT_EQ(xy_density_color(10, 40), heat_color(0.5f));
  EXPECT_EQ(xy_density_color(0, 0), heat_color(0.0f));
}

// Six vertices per filled cell (two triangles): one fullest cell and four holding a quarter
// of its count. Neither hidden flags nor the single-curve choice change the pair counted.
TEST(XyDensityView, SmoothFillsTheOccupiedCellsOnTheHeatRamp) {
  XyDensityHost h({0, 0, 0, 0, 10, 3, 6, 8}, {0, 0, 0, 0, 10, 3, 6, 8}, XyMode::Smooth);
  h.w.curves[0].hidden = true;
  h.w.single_curve = 1;
  h.ui.frames(3, h.body);
  EXPECT_EQ(h.ui.count_vertices(xy_density_u32(heat_color(1.0f))), 6u);
  EXPECT_EQ(h.ui.count_vertices(xy_density_u32(heat_color(0.5f))), 24u);
  const ImRect cells = h.cells_of(xy_density_u32(heat_color(0.5f)));
  EXPECT_GT(cells.GetWidth(), 100.0f);
  EXPECT_EQ(h.glyphs(fw::current_palette().title_text, cells), 0u);  // no shares in this mode
}

// Seven occupied cells of eight pairs: "25.0" once and "12.5" six times, four glyphs each,
// inside the outlined grid; the cursor's share, "(12,5 %)", has seven glyphs.
TEST(XyDensityView, PercentWritesTheSharesAndTheCursorCellsShare) {
  ScopedLang lang(Lang::Fr);
  XyDensityHost h({0, 0, 1, 2, 3, 4, 5, 7}, {0, 0, 1, 2, 3, 4, 5, 7}, XyMode::Percent);
  h.cursor = 3.2;  // sample 3, the pair (2, 2)
  h.ui.frames(3, h.body);
  const fw::Palette& pal = fw::current_palette();
  const ImRect grid = h.cells_of(fw::to_im_u32(pal.grid_minor));
  EXPECT_GT(grid.GetWidth(), 100.0f);
  EXPECT_EQ(h.glyphs(pal.title_text, grid), 7u * 4u * 6u);
  EXPECT_EQ(h.glyphs(pal.cursor), 7u * 6u);
  EXPECT_GT(h.ui.count_vertices(IM_COL32_WHITE, grid), 0u);
  // The share's bottom-left corner sits 10 pixels right of and above the ring's centre.
  const ImRect label =
      fw::testing::drawn_extent(h.ui, fw::to_im_u32(pal.cursor), fw::testing::Drawn::Glyphs).bounds;
  const ImRect ring =
      fw::testing::drawn_extent(h.ui, IM_COL32_WHITE, fw::testing::Drawn::Shapes, grid).bounds;
  EXPECT_NEAR(label.Min.x, ring.GetCenter().x + 10.0f, 2.0f);
  EXPECT_NEAR(label.Max.y, ring.GetCenter().y - 10.0f, 3.0f);
}

// The cells hold no items: the ranges they cover are what the automatic bounds fit, so that
// the header's "Auto-zoom" brings them back after a pan has taken them out of view.
TEST(XyDensityView, AutoZoomBringsTheCellsBackAfterAPan) {
  XyDensityHost h({0, 0, 0, 0, 10, 3, 6, 8}, {0, 0, 0, 0, 10, 3, 6, 8}, XyMode::Smooth);
  h.ui.frames(3, h.body);
  const ImU32 fullest = xy_density_u32(heat_color(1.0f));
  ASSERT_EQ(h.ui.count_vertices(fullest), 6u);
  h.ui.mouse_move({320, 240});
  h.ui.frame(h.body);
  h.ui.mouse_down(0);
  for (int i = 1; i <= 6; ++i) {
    h.ui.mouse_move({320.0f - 100.0f * static_cast<float>(i), 240});
    h.ui.frame(h.body);
  }
  h.ui.mouse_up(0);
  h.ui.frames(2, h.body);
  EXPECT_EQ(h.ui.count_vertices(fullest), 0u);  // panned off the plot
  h.w.reset_view_request = true;
  h.ui.frames(2, h.body);
  EXPECT_FALSE(h.w.reset_view_request);
  EXPECT_EQ(h.ui.count_vertices(fullest), 6u);
}

TEST(XyDensityView, RightClickOpensTheWindowsSettingsPopup) {
  XyDensityHost h({0, 1, 2}, {2, 1, 0}, XyMode::Percent);
  h.ui.frames(2, h.body);
  EXPECT_TRUE(GImGui->OpenPopupStack.empty());
  h.ui.mouse_move({320, 240});
  h.ui.frame(h.body);
  h.ui.mouse_down(1);
  h.ui.frame(h.body);
  h.ui.mouse_up(1);
  h.ui.frames(2, h.body);
  ASSERT_EQ(GImGui->OpenPopupStack.Size, 1);
  EXPECT_EQ(GImGui->OpenPopupStack[0].PopupId,
            ImHashStr("xy_settings9", 0, GImGui->OpenPopupStack[0].OpenParentId));
}

// The graph and the grids share one plot per window, the graph's vertical axis being the
// band space and the grids' the Y values: a mode chosen in the popup shows its whole content,
// also after the graph's view was moved by hand.
TEST(XyDensityView, ModeChosenFromTheGraphShowsEveryCell) {
  ScopedLang lang(Lang::Fr);
  testing::TimeWindows t(testing::session_of(
      8, 1.0, {{"x", {0, 0, 0, 0, 10, 3, 6, 8}}, {"y", {0, 0, 0, 0, 900, 300, 600, 800}}}));
  PlotWindow& w = t.add({0, 1}, {20, 20});
  w.kind = PlotKind::Xy;
  t.frames(3);
  ASSERT_EQ(w.xy_x_curves.size(), 1u);
  t.drag(0, {400, 250}, {380, 240});  // a pan: the graph's view is the user's from now on
  t.right_click({400, 250});
  const std::function<void()> body = [&] {
    t.build_context();
    testing::show_plot_window_at(w, t.context, t.data, t.cursor, {0, 0, 1280, 800});
  };
  ASSERT_TRUE(testing::item_on_column(t.ui, body, testing::popup_level(0), {"Mode"}));
  t.frames(2);
  const auto smooth =
      testing::item_on_column(t.ui, body, testing::popup_level(1), {"Lissé (densité)"});
  ASSERT_TRUE(smooth);
  t.ui.click(*smooth, body);
  t.ui.mouse_move({1200, 780});  // off the plot, whose hover would move the cursor
  t.frames(3);
  EXPECT_EQ(w.settings.xy.xy_mode, XyMode::Smooth);
  EXPECT_EQ(t.ui.count_vertices(xy_density_u32(heat_color(1.0f))), 6u);
  EXPECT_EQ(t.ui.count_vertices(xy_density_u32(heat_color(0.5f))), 24u);
}

}  // namespace
}  // namespace vexo
