// Interface zoom: steps, shortcuts through the keyboard layer, commands and menu rows.
#include "VexoFramework/zoom.h"

#include <gtest/gtest.h>

#include <cmath>

#include "VexoFramework/testing/headless.h"
#include "i18n/i18n.h"
#include "testing/scoped_lang.h"

namespace vexo::fw {
namespace {

using testing::HeadlessUi;

TEST(ZoomSteps, WalkUpAndDownAndSnapBetweenSteps) {
  // Each result is assigned back to `s` inside the expectation, so one wrong step shifts all later
  // ones. The repeated 2.0, like the repeated 0.5 on the way down, checks that an end step returns
  // itself.
  const float up[] = {1.1f, 1.25f, 1.5f, 1.75f, 2.0f, 2.0f};
  float s = 1.0f;
  for (float expected : up) EXPECT_FLOAT_EQ(s = next_zoom_step(s), expected);
  const float down[] = {0.9f, 0.8f, 0.75f, 0.67f, 0.5f, 0.5f};
  s = 1.0f;
  for (float expected : down) EXPECT_FLOAT_EQ(s = previous_zoom_step(s), expected);
  EXPECT_FLOAT_EQ(next_zoom_step(1.05f), 1.1f);
  EXPECT_FLOAT_EQ(previous_zoom_step(1.05f), 1.0f);
  // 0.6705 is just above the 0.67 step and counts as being on it: down gives 0.5, not 0.67. 1.05
  // is clearly between two steps, so it goes to its neighbours.
  EXPECT_FLOAT_EQ(next_zoom_step(0.6705f), 0.75f);
  EXPECT_FLOAT_EQ(previous_zoom_step(0.6705f), 0.5f);
  // Off the steps: brought back by the first action.
  EXPECT_FLOAT_EQ(next_zoom_step(3.0f), 2.0f);
  // Outside the range the direction no longer matters: "up" from 3.0 lowers the scale to 2.0, and
  // "down" from 0.1 raises it to 0.5.
  EXPECT_FLOAT_EQ(previous_zoom_step(3.0f), 2.0f);
  EXPECT_FLOAT_EQ(next_zoom_step(0.1f), 0.5f);
  EXPECT_FLOAT_EQ(previous_zoom_step(0.1f), 0.5f);
  // NaN compares false with every step, so the result is pinned to the range end in the direction
  // asked.
  EXPECT_FLOAT_EQ(next_zoom_step(NAN), 2.0f);
  EXPECT_FLOAT_EQ(previous_zoom_step(NAN), 0.5f);
}

TEST(ZoomSteps, PercentText) {
  ScopedLang lang(Lang::Fr);
  EXPECT_EQ(zoom_percent_text(1.5f), "150\u00A0%");
  // 67.5 rounds up. French puts a no-break space before the percent sign, English nothing.
  EXPECT_EQ(zoom_percent_text(0.675f), "68\u00A0%");
  EXPECT_EQ(zoom_percent_text(NAN), "0\u00A0%");
  lang.set(Lang::En);
  EXPECT_EQ(zoom_percent_text(1.5f), "150%");
  // The percentage saturates at the largest signed 64-bit integer; converting an out-of-range
  // float to an integer is undefined in C++, so the limit has to come before the conversion.
  EXPECT_EQ(zoom_percent_text(1e30f), "9223372036854775807%");
}

TEST(ZoomShortcuts, EachShortcutAndItsConsumption) {
  struct Case {
    Key key;
    std::uint8_t mods;
    float from, to;
    bool changed;
  };
  const Case cases[] = {
      {Key::Equal, kCtrl, 1.0f, 1.1f, true},           // Ctrl + Equals
      {Key::Equal, kCtrl | kShift, 1.0f, 1.1f, true},  // Ctrl + Plus on a US keyboard
      {Key::KeypadAdd, kCtrl, 1.0f, 1.1f, true},       // Ctrl + keypad Plus
      {Key::Minus, kCtrl, 1.0f, 0.9f, true},
      {Key::KeypadSubtract, kCtrl, 1.0f, 0.9f, true},
      {Key::Digit0, kCtrl, 1.25f, 1.0f, true},
      {Key::Digit0, kCtrl, 1.0f, 1.0f, false},  // already actual size
      {Key::Equal, kCtrl, 2.0f, 2.0f, false},
      {Key::Equal, kNoMods, 1.0f, 1.0f, false},  // no command modifier: not a zoom
  };
  for (const auto& c : cases) {
    // A new interface and new settings for each case keep key presses and scale from carrying
    // over.
    HeadlessUi ui;
    Settings s;
    s.scale = c.from;
    bool changed = false;
    bool consumed = false;
    ui.press(c.key, c.mods);
    ui.frame([&] {
      changed = handle_zoom_shortcuts(s);
      consumed = ui.fw().keyboard.consumed(c.key);
    });
    EXPECT_EQ(changed, c.changed) << static_cast<int>(c.key);
    EXPECT_FLOAT_EQ(s.scale, c.to) << static_cast<int>(c.key);
    // Consumption does not depend on a change: Ctrl+0 at 1.0 leaves the scale alone but still
    // takes the key. The modifier test works because every row with a modifier is a zoom shortcut;
    // a row with another combination would need its own expected value.
    EXPECT_EQ(consumed, c.mods != kNoMods) << static_cast<int>(c.key);
  }
}

TEST(ZoomShortcuts, TwoZoomKeysInOneFrameZoomOnce) {
  HeadlessUi ui;
  Settings s;
  // Both presses are queued before the single frame. One step from 1.0 gives 1.1; acting on both
  // would give 1.25.
  ui.press(Key::KeypadAdd, kCtrl);
  ui.press(Key::Equal, kCtrl);
  ui.frame([&] { EXPECT_TRUE(handle_zoom_shortcuts(s)); });
  EXPECT_FLOAT_EQ(s.scale, 1.1f);
}

TEST(ZoomShortcuts, ConsumedKeyDoesNotReachImGui) {
  HeadlessUi ui;
  Settings s;
  ui.press(Key::Digit0, kCtrl);
  ui.frame([&] {
    // Proves that the press reached ImGui, without which the checks after the handler would pass
    // for a key that never arrived.
    EXPECT_TRUE(ImGui::IsKeyPressed(static_cast<int>(Key::Digit0)));
    handle_zoom_shortcuts(s);
    EXPECT_FALSE(ImGui::IsKeyPressed(static_cast<int>(Key::Digit0)));
    EXPECT_FALSE(ui.fw().keyboard.pressed(Key::Digit0, kCtrl));
  });
}

TEST(ZoomCommands, RunAndList) {
  Settings s;
  s.scale = 2.0f;
  // The result tells whether the id was recognised, unlike `handle_zoom_shortcuts`, which reports
  // a change of scale.
  EXPECT_TRUE(run_zoom_command("vexo.zoom.in", s));  // true although nothing moved
  EXPECT_FLOAT_EQ(s.scale, 2.0f);
  EXPECT_TRUE(run_zoom_command("vexo.zoom.out", s));
  EXPECT_FLOAT_EQ(s.scale, 1.75f);
  EXPECT_TRUE(run_zoom_command("vexo.zoom.reset", s));
  EXPECT_FLOAT_EQ(s.scale, 1.0f);
  // Ids match whole and case-sensitively; a refused one leaves the scale as it was.
  EXPECT_FALSE(run_zoom_command("vexo.zoom", s));
  EXPECT_FALSE(run_zoom_command("VEXO.ZOOM.IN", s));
  EXPECT_FLOAT_EQ(s.scale, 1.0f);

  ScopedLang lang(Lang::En);
  // Built in English and checked after the switch to French: the labels keep the language of the
  // call, while the later call gives the French text.
  const auto cmds = zoom_commands("View");
  lang.set(Lang::Fr);
  ASSERT_EQ(cmds.size(), 3u);
  EXPECT_EQ(cmds[0].id, "vexo.zoom.in");
  EXPECT_EQ(cmds[0].label, "Zoom in");
  EXPECT_EQ(cmds[1].shortcut, "Ctrl \u2212");
  EXPECT_STREQ(cmds[2].icon, "undo-2");
  EXPECT_EQ(cmds[2].category, "View");
  EXPECT_FALSE(cmds[2].prefix.has_value());
  EXPECT_FALSE(cmds[2].hidden_when_empty);
  EXPECT_EQ(zoom_commands("Vue")[2].label, "Taille réelle");
}

TEST(ZoomMenu, RowsDisableAtTheEndsAndActOnClick) {
  HeadlessUi ui;
  Settings s;
  s.scale = 2.0f;
  bool changed = false;
  const auto menu = [&] {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({400, 300});
    ImGui::Begin("zoom menu", nullptr, ImGuiWindowFlags_NoTitleBar);
    // Accumulated because a click may run the menu over several frames, and a later frame without
    // a change would overwrite a plain assignment.
    changed |= zoom_menu_entries(s);
    ImGui::End();
  };
  // A first frame must lay out the window before its rectangle can be read.
  ui.frame(menu);
  const ImRect win = ui.window_rect("zoom menu");
  // First row: zoom in, disabled at 2.0; a click there does nothing.
  const ImVec2 first_row{win.Min.x + 100, win.Min.y + 20};
  ui.click(first_row, menu);
  EXPECT_FALSE(changed);
  EXPECT_FLOAT_EQ(s.scale, 2.0f);
  // Second row: zoom out.
  ui.click({first_row.x, first_row.y + 30}, menu);
  // Still false after the click on the disabled row, so this change can only come from the second
  // row.
  EXPECT_TRUE(changed);
  EXPECT_FLOAT_EQ(s.scale, 1.75f);
}

TEST(ZoomToolbar, ButtonsStepAndResetTheScale) {
  HeadlessUi ui;
  Settings s;
  s.scale = 1.5f;
  bool changed = false;
  const auto bar = [&] {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({300, 100});
    ImGui::Begin("zoom bar", nullptr, ImGuiWindowFlags_NoTitleBar);
    changed |= zoom_toolbar(s);
    ImGui::End();
  };
  ui.frame(bar);
  const ImRect win = ui.window_rect("zoom bar");
  const float y = win.Min.y + 10 + 10;      // window padding + half the 20-point buttons
  // The clicks build on each other, 1.5 to 1.25 to 1.0 to 1.1, so their order matters.
  ui.click({win.Min.x + 10 + 10, y}, bar);  // zoom out
  EXPECT_FLOAT_EQ(s.scale, 1.25f);
  // Offsets add up from the left: 10 of padding, the 20-wide button, then half of the 44-wide
  // percentage. The last button's centre is thus at 10 + 20 + 44 + 10 = 84.
  ui.click({win.Min.x + 10 + 20 + 22, y}, bar);  // the percentage: actual size
  EXPECT_FLOAT_EQ(s.scale, 1.0f);
  ui.click({win.Min.x + 10 + 20 + 44 + 10, y}, bar);  // zoom in
  EXPECT_FLOAT_EQ(s.scale, 1.1f);
  EXPECT_TRUE(changed);
}

}  // namespace
}  // namespace vexo::fw
