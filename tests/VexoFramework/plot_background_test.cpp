// Plot background decorations, counted from the recorded line segments.
#include "VexoFramework/plot_background.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/headless.h"

namespace vexo::fw {
namespace {

using testing::HeadlessUi;

// Paints into a fresh draw list and returns its vertex colours, one entry per primitive
// (the fill is a quad of 4 vertices, every line another quad).
struct Painted {
  std::size_t quads = 0;
  std::map<ImU32, std::size_t> by_color;  // quads per colour
};

Painted paint(std::uint8_t palette, ImVec2 min, ImVec2 max) {
  ImDrawList dl(ImGui::GetDrawListSharedData());
  dl._ResetForNewFrame();
  dl.PushClipRectFullScreen();
  dl.PushTextureID(ImGui::GetIO().Fonts->TexID);
  paint_plot_background_with(palette, &dl, min, max);
  Painted p;
  for (int i = 0; i + 3 < dl.VtxBuffer.Size; i += 4) {
    ++p.quads;
    ++p.by_color[dl.VtxBuffer[i].col];
  }
  return p;
}

TEST(PlotBackground, DecorationOnlyForTheThreeDecoratedPalettes) {
  HeadlessUi ui;
  ui.frame([] {
    set_current_palette_index(0);
    EXPECT_FALSE(theme_has_plot_decoration());
    set_current_palette_index(1);
    EXPECT_FALSE(theme_has_plot_decoration());
    for (std::uint8_t i : {2, 3, 4}) {
      set_current_palette_index(i);
      EXPECT_TRUE(theme_has_plot_decoration());
    }
    const Painted plain = paint(0, {0, 0}, {300, 200});
    EXPECT_EQ(plain.quads, 1u);
    EXPECT_EQ(plain.by_color.count(to_im_u32(kPalettes[0].plot_fill)), 1u);
    // An out-of-range index paints as Paper.
    EXPECT_EQ(paint(9, {0, 0}, {300, 200}).by_color, plain.by_color);
  });
}

TEST(PlotBackground, GraticuleThresholdAndLineCount) {
  HeadlessUi ui;
  ui.frame([] {
    EXPECT_EQ(paint(2, {10, 10}, {33, 110}).quads, 1u);  // 23 wide: the fill alone
    const Painted g = paint(2, {0, 0}, {24, 24});
    // fill + 9 + 7 division lines + 2 centre lines + 51 + 41 ticks
    EXPECT_EQ(g.quads, 1u + 9 + 7 + 2 + 51 + 41);
    EXPECT_EQ(g.by_color.at(to_im_u32(kPalettes[2].grid_minor)), 16u);
  });
}

TEST(PlotBackground, GraphPaperPitchAndWeights) {
  HeadlessUi ui;
  ui.frame([] {
    const Palette& lab = kPalettes[3];
    const Painted g = paint(3, {0, 0}, {100, 60});
    EXPECT_EQ(g.quads, 1u + 21 + 13);
    EXPECT_EQ(g.by_color.at(to_im_u32(scaled(lab.grid_major, 0.75f))),
              3u + 2u);                                            // x 0,50,100; y 0,50
    EXPECT_EQ(g.by_color.at(to_im_u32(lab.grid_minor)), 2u + 1u);  // x 25,75; y 25
    EXPECT_EQ(g.by_color.at(to_im_u32(scaled(lab.grid_minor, 0.55f))), 16u + 10u);
  });
}

TEST(PlotBackground, RuledPageNeeds44Points) {
  HeadlessUi ui;
  ui.frame([] {
    EXPECT_EQ(paint(4, {0, 0}, {200, 43}).quads, 1u);
    const Painted r = paint(4, {0, 0}, {200, 44});
    EXPECT_EQ(r.quads, 1u + 2 + 1);
    EXPECT_EQ(r.by_color.at(to_im_u32(scaled(kPalettes[4].cursor, 0.35f))), 1u);
    EXPECT_EQ(paint(4, {0, 0}, {38, 44}).quads, 1u + 2);  // too narrow for the margin
  });
}

}  // namespace
}  // namespace vexo::fw
