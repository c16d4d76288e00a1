// The segmented choice in headless frames: a click sets the value once, the highlight
// follows from the next frame, the current option's click changes nothing, and a value that
// matches no option highlights nothing.
#include "VexoFramework/widgets/segmented_choice.h"

#include <gtest/gtest.h>

#include <array>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/headless.h"

namespace vexo::fw {
namespace {

using testing::HeadlessUi;

const std::array<SegmentOption, 2> kOptions = {SegmentOption{0, "Brut"},
                                               SegmentOption{1, "Comparer"}};

struct Control {
  std::uint8_t value = 0;
  bool changed = false;
  int changes = 0;
  ImRect frame;  // the outer frame: the cursor, to the last button plus the 2 px margin

  std::function<void()> body() {
    return [this] {
      ImGui::SetNextWindowPos({0, 0});
      ImGui::SetNextWindowSize({400, 200});
      ImGui::Begin("w", nullptr, ImGuiWindowFlags_NoTitleBar);
      const ImVec2 origin = ImGui::GetCursorScreenPos();
      changed = segmented_choice(value, kOptions);  // the id from the texts
      changes += changed;
      frame = ImRect(origin, ImGui::GetItemRectMax() + ImVec2{2, 2});
      ImGui::End();
    };
  }
  ImRect left_part() const { return {frame.Min, {frame.Min.x + 30, frame.Max.y}}; }
  ImRect right_part() const { return {{frame.Max.x - 30, frame.Min.y}, frame.Max}; }
};

ImU32 selected_fill() {
  return to_im_u32(current_palette().accent_tint);
}

TEST(SegmentedChoice, ClickSetsTheValueAndHighlightsFromTheNextFrame) {
  HeadlessUi ui;
  Control c;
  ui.frame(c.body());
  EXPECT_FALSE(c.changed);
  EXPECT_GE(c.frame.GetHeight(), 28.0f);  // 24 px buttons inside 2 px margins
  // The width told before drawing is the width drawn, so that a row can place it ahead.
  EXPECT_NEAR(segmented_choice_width(kOptions), c.frame.GetWidth(), 0.5f);
  EXPECT_GT(ui.count_vertices(selected_fill(), c.left_part()), 0u);
  EXPECT_EQ(ui.count_vertices(selected_fill(), c.right_part()), 0u);
  EXPECT_GT(ui.count_vertices(to_im_u32(current_palette().border), c.frame), 0u);

  const ImVec2 second{c.frame.Max.x - 10, c.frame.GetCenter().y};
  ui.click(second, c.body());
  EXPECT_EQ(c.changes, 1);
  EXPECT_EQ(c.value, 1);
  ui.frame(c.body());
  EXPECT_GT(ui.count_vertices(selected_fill(), c.right_part()), 0u);
  EXPECT_EQ(ui.count_vertices(selected_fill(), c.left_part()), 0u);

  ui.click(second, c.body());  // the highlighted option
  EXPECT_EQ(c.changes, 1);
  EXPECT_EQ(c.value, 1);
}

TEST(SegmentedChoice, UnknownValueHighlightsNothingAndAnyClickSetsIt) {
  HeadlessUi ui;
  Control c;
  c.value = 7;
  ui.frame(c.body());
  EXPECT_EQ(ui.count_vertices(selected_fill()), 0u);
  ui.click({c.frame.Min.x + 10, c.frame.GetCenter().y}, c.body());
  EXPECT_EQ(c.changes, 1);
  EXPECT_EQ(c.value, 0);
}

enum class Mode : std::uint8_t { Raw = 0, Compare = 1 };

TEST(SegmentedChoice, TwoControlsInOneWindowStayApart) {
  HeadlessUi ui;
  Mode a = Mode::Raw, b = Mode::Raw;
  ImRect second_of_b;
  const auto body = [&] {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({400, 200});
    ImGui::Begin("w", nullptr, ImGuiWindowFlags_NoTitleBar);
    segmented_choice("a", a, kOptions);
    segmented_choice("b", b, kOptions);
    second_of_b = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    ImGui::End();
  };
  ui.frame(body);
  ui.click(second_of_b.GetCenter(), body);
  EXPECT_EQ(a, Mode::Raw);
  EXPECT_EQ(b, Mode::Compare);
}

}  // namespace
}  // namespace vexo::fw
