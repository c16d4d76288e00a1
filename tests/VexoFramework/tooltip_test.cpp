// Tooltips in headless frames: a long hover text wraps at a reading width in a wide window
// and at the window's own width in a narrow one, its box inside the window either way.

#include "VexoFramework/widgets/tooltip.h"

#include <gtest/gtest.h>

#include <string>

#include "VexoFramework/testing/headless.h"

namespace vexo::fw {
namespace {

using testing::HeadlessUi;

constexpr const char* kLong =
    "Channel RPM_VIDEO (rpm), computed automatically as soon as a video with a sound track is "
    "in the session: for each frequency of the studied range, a harmonic comb measures whether "
    "the sound carries its multiples; the most plausible sequence of frequencies over the whole "
    "track gives the engine speed.";

TEST(Tooltip, ALongTextWrapsAndItsBoxStaysInsideTheWindow) {
  struct Case {
    float width;
    float item_x;  // where the hovered item sits
  };
  for (const Case c :
       {Case{1280, 1200}, Case{1280, 20}, Case{420, 380}, Case{420, 10}, Case{200, 100}}) {
    HeadlessUi ui({}, {c.width, 500});
    float font_size = 0.0f;
    const auto body = [&] {
      ImGui::SetNextWindowPos({0, 0});
      ImGui::SetNextWindowSize({c.width, 500});
      // The tiled panes' host has no margins: the tooltip must not count on the theme's.
      ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
      ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
      ImGui::SetCursorScreenPos({c.item_x, 200});
      ImGui::Button("x", {20, 20});
      item_tooltip(kLong);
      font_size = ImGui::GetFontSize();
      ImGui::End();
      ImGui::PopStyleVar();
    };
    ui.mouse_move({c.item_x + 10, 210});
    ui.frames(3, body);
    const ImRect box = ui.window_rect("##Tooltip_00");
    ASSERT_GT(box.GetWidth(), 0.0f) << c.width << " " << c.item_x;
    EXPECT_GE(box.Min.x, 0.0f) << c.width << " " << c.item_x;
    EXPECT_LE(box.Max.x, c.width) << c.width << " " << c.item_x;
    EXPECT_GE(box.Min.y, 0.0f) << c.width << " " << c.item_x;
    EXPECT_LE(box.Max.y, 500.0f) << c.width << " " << c.item_x;
    // Wrapped onto several lines, never wider than a reading width.
    EXPECT_GT(box.GetHeight(), 3.0f * font_size) << c.width << " " << c.item_x;
    EXPECT_LE(box.GetWidth(), 34.0f * font_size) << c.width << " " << c.item_x;
  }
}

}  // namespace
}  // namespace vexo::fw
