// The keyboard layer: this frame's presses, exact modifiers, consuming, hiding a consumed
// key from ImGui's own widgets, and text fields' shortcuts on the keys of the layout.
#include "VexoFramework/keyboard.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <string>

#include "VexoFramework/testing/headless.h"

namespace vexo::fw {
namespace {

using testing::HeadlessUi;

TEST(Keyboard, PressesLastOneFrameAndMatchModifiersExactly) {
  HeadlessUi ui;
  ui.press(Key::F4);
  ui.press(Key::K, kCtrl);
  ui.frame([&] {
    const Keyboard& kb = ui.fw().keyboard;
    EXPECT_TRUE(kb.pressed(Key::K, kCtrl));
    EXPECT_FALSE(kb.pressed(Key::K));
    EXPECT_FALSE(kb.pressed(Key::K, kCtrl | kShift));
  });
  ui.frame([&] { EXPECT_TRUE(ui.fw().keyboard.presses().empty()); });
}

TEST(Keyboard, ConsumingHidesTheKeyFromLaterCallersAndFromImGui) {
  HeadlessUi ui;
  ui.press(Key::Escape, kShift);
  ui.frame([&] {
    Keyboard& kb = ui.fw().keyboard;
    EXPECT_FALSE(kb.consume_key_without(Key::Escape, kShift));  // Shift is excluded here
    EXPECT_TRUE(kb.consume_key_without(Key::Escape, kCtrl));
    EXPECT_FALSE(kb.consume_key_without(Key::Escape, kCtrl));  // once only
    EXPECT_TRUE(kb.consumed(Key::Escape));
    EXPECT_FALSE(ImGui::IsKeyPressed(static_cast<int>(Key::Escape)));
  });
}

TEST(Keyboard, CharacterShortcutsIgnoreShift) {
  HeadlessUi ui;
  ui.press(Key::Equal, kCtrl | kShift);
  ui.frame([&] {
    Keyboard& kb = ui.fw().keyboard;
    EXPECT_FALSE(kb.consume_shortcut({kCtrl, -1, U'+'}));  // '=' key: not Plus on US keys
    EXPECT_TRUE(kb.consume_shortcut({kCtrl, -1, U'='}));
  });
}

TEST(Keyboard, ConsumedEnterDoesNotCommitATextField) {
  HeadlessUi ui;
  std::string text;
  bool committed = false;
  bool consume = true;
  const auto body = [&] {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({300, 100});
    ImGui::Begin("w", nullptr, ImGuiWindowFlags_NoTitleBar);
    if (consume) ui.fw().keyboard.consume_key(Key::Enter);
    ImGui::SetKeyboardFocusHere();
    committed |= ImGui::InputText("##t", &text, ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::End();
  };
  ui.frames(3, body);
  bool focus = false;
  ui.frame([&] {
    body();
    focus = text_field_has_focus();
  });
  EXPECT_TRUE(focus);
  ui.press(Key::Enter);
  ui.frame(body);
  EXPECT_FALSE(committed);
  consume = false;
  ui.press(Key::Enter);
  ui.frame(body);
  EXPECT_TRUE(committed);
}

TEST(Keyboard, TextFieldShortcutsFollowTheLettersOfTheLayout) {
  // French AZERTY keys: the key GLFW names Q (US place) makes 'a', the one it names A makes
  // 'q'; W and Z swap as well.
  HeadlessUi ui;
  ui.fw().key_namer = [](int key) -> char32_t {
    switch (key) {
      case 'Q':
        return U'a';
      case 'A':
        return U'q';
      case 'W':
        return U'z';
      case 'Z':
        return U'w';
      default:
        return us_layout_key_char(key);
    }
  };
  std::string text;
  const auto body = [&] {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({300, 100});
    ImGui::Begin("w", nullptr, ImGuiWindowFlags_NoTitleBar);
    if (!text_field_has_focus()) ImGui::SetKeyboardFocusHere();
    ImGui::InputText("##t", &text);
    ImGui::End();
  };
  ui.frames(2, body);
  ui.type("abc");
  ui.frame(body);
  ASSERT_EQ(text, "abc");
  // Ctrl and the key that makes 'a' selects all: the next letter replaces the text.
  ui.press(static_cast<Key>('Q'), kCtrl);
  ui.frame(body);
  ui.type("x");
  ui.frame(body);
  EXPECT_EQ(text, "x");
  // Ctrl and the key that makes 'q' selects nothing.
  ui.press(Key::A, kCtrl);
  ui.frame(body);
  ui.type("y");
  ui.frame(body);
  EXPECT_EQ(text, "xy");
}

}  // namespace
}  // namespace vexo::fw
