// Close and maximise buttons: the square follows the row height within 16 to 22 points, the
// glyph is its middle 40 %, the background shows only under the pointer and takes the
// pressed look while held.
#include "VexoFramework/widgets/glyph_buttons.h"

#include <gtest/gtest.h>

#include "VexoFramework/context.h"
#include "VexoFramework/testing/headless.h"

namespace vexo::fw {
namespace {

using testing::HeadlessUi;

// A window whose one-line widgets are `row_height` high.
std::function<void()> in_row(float row_height, std::function<void()> body) {
  return [row_height, body = std::move(body)] {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({300, 200});
    ImGui::Begin("w", nullptr, ImGuiWindowFlags_NoTitleBar);
    const float pad = (row_height - ImGui::GetFontSize()) * 0.5f;
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {ImGui::GetStyle().FramePadding.x, pad});
    body();
    ImGui::PopStyleVar();
    ImGui::End();
  };
}

TEST(GlyphButtons, SquareSizeAndGlyph) {
  HeadlessUi ui;
  struct Case {
    float row, side;
  };
  for (const Case c : {Case{18, 18}, Case{30, 22}, Case{14, 16}}) {
    GlyphButtonFrame f;
    ui.frame(in_row(c.row, [&] { f = glyph_button_frame("g"); }));
    EXPECT_FLOAT_EQ(f.response.rect.GetWidth(), c.side) << c.row;
    EXPECT_FLOAT_EQ(f.response.rect.GetHeight(), c.side) << c.row;
    EXPECT_NEAR(f.glyph.GetWidth(), 0.4f * c.side, 1e-4) << c.row;
    EXPECT_NEAR(f.glyph.GetCenter().x, f.response.rect.GetCenter().x, 1e-4);
    EXPECT_NEAR(f.glyph.GetCenter().y, f.response.rect.GetCenter().y, 1e-4);
  }
}

TEST(GlyphButtons, BackgroundOnlyUnderThePointerAndPressedLook) {
  HeadlessUi ui;
  Response close, maximise;
  const auto body = in_row(18, [&] {
    close = close_cross_button();
    ImGui::SameLine();
    maximise = maximize_square_button();
  });
  ui.frame(body);
  const Visuals& v = ui.fw().visuals;
  const ImU32 hovered = to_im_u32(v.hovered.weak_fill), pressed = to_im_u32(v.active.weak_fill);
  ASSERT_NE(hovered, pressed);  // the test tells the two looks apart
  EXPECT_EQ(ui.count_vertices(hovered, close.rect), 0u);
  // The cross is two lines and the square four, in the foreground stroke.
  const ImU32 stroke = to_im_u32(v.inactive.foreground);
  EXPECT_GT(ui.count_vertices(stroke, close.rect), 0u);
  EXPECT_GT(ui.count_vertices(stroke, maximise.rect), ui.count_vertices(stroke, close.rect));

  ui.mouse_move(close.rect.GetCenter());
  ui.frames(2, body);
  EXPECT_TRUE(close.hovered);
  EXPECT_GT(ui.count_vertices(hovered, close.rect), 0u);
  EXPECT_EQ(ui.count_vertices(hovered, maximise.rect), 0u);

  ImGui::GetIO().MouseDown[0] = true;
  ui.frames(2, body);
  EXPECT_TRUE(close.held);
  EXPECT_GT(ui.count_vertices(pressed, close.rect), 0u);
  ImGui::GetIO().MouseDown[0] = false;
  bool clicked = false;
  ui.frame([&] {
    body();
    clicked = close.clicked;
  });
  EXPECT_TRUE(clicked);
  EXPECT_FALSE(maximise.clicked);
}

}  // namespace
}  // namespace vexo::fw
