// The icon-and-message row: one colour for both, the fallback icon for unknown names, the
// caller's text styling kept.
#include "VexoFramework/widgets/icon_label_row.h"

#include <gtest/gtest.h>

#include "VexoFramework/context.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/testing/headless.h"

namespace vexo::fw {
namespace {

using testing::HeadlessUi;

// The vertices drawn with one texture and one colour in the last frame.
ImRect icon_label_row_test_bounds(const HeadlessUi& ui, ImTextureID texture, ImU32 color) {
  ImRect r{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (const testing::DrawnCommand& d : ui.draws()) {
    if (d.texture != texture) continue;
    for (const ImDrawVert& v : d.vertices) {
      if (v.col == color) r.Add(v.pos);
    }
  }
  return r;
}

// The rows are drawn in ImGui's implicit fallback window.
TEST(IconLabelRow, IconThenTextInOneColourUnknownIconFallsBack) {
  HeadlessUi ui;
  const struct {
    const char* icon;
    const char* shown;
  } cases[] = {{"flag", "flag"}, {"no-such-icon", "circle-help"}};
  for (const auto& c : cases) {
    ImTextureID texture = nullptr;
    ImU32 tint = 0;
    ui.frame([&] {
      const Color warn = current_palette().accent;
      tint = to_im_u32(warn);
      texture = icon_image(c.shown, 14, warn).texture;
      icon_label_row(c.icon, "Cliquez sur la piste pour placer la ligne", warn);
    });
    const ImRect icon = icon_label_row_test_bounds(ui, texture, tint);
    ASSERT_LT(icon.Min.x, icon.Max.x) << c.icon;
    EXPECT_FLOAT_EQ(icon.GetWidth(), 14.0f) << c.icon;
    const ImRect text = icon_label_row_test_bounds(ui, ImGui::GetIO().Fonts->TexID, tint);
    ASSERT_LT(text.Min.x, text.Max.x) << c.icon;
    // The text follows the icon on the same line.
    EXPECT_GE(text.Min.x, icon.Max.x) << c.icon;
    EXPECT_LT(text.Min.y, icon.Max.y) << c.icon;
    EXPECT_GT(text.Max.y, icon.Min.y) << c.icon;
  }
}

TEST(IconLabelRow, KeepsTheCallersFontAndPutsTheNextItemBelow) {
  HeadlessUi ui;
  float body_height = 0, large_height = 0, next_y = 0, row_bottom = 0;
  ImU32 tint = 0;
  // Two frames: a size first asked for mid-frame is baked for the next one.
  const auto run = [&](std::optional<FontId> font, float& height) {
    ui.frames(2, [&] {
      tint = to_im_u32(current_palette().text_muted);
      icon_label_row("info", "Hors ligne", current_palette().text_muted, font);
      row_bottom = ImGui::GetItemRectMax().y;
      next_y = ImGui::GetCursorScreenPos().y;
    });
    height = icon_label_row_test_bounds(ui, ImGui::GetIO().Fonts->TexID, tint).GetHeight();
  };
  run(std::nullopt, body_height);
  EXPECT_GE(next_y, row_bottom);
  run(FontId{24.0f, Family::GeistSemiBold}, large_height);
  EXPECT_GT(large_height, body_height * 1.4f);
}

}  // namespace
}  // namespace vexo::fw
