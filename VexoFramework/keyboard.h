#pragma once
// The one keyboard layer over ImGui 1.86 (which predates ImGui's own key events): the key
// presses of this frame, named by GLFW key code and by the character the key makes in the
// current layout, and the consuming of a key or shortcut so that later widgets, ImGui's
// included, do not see it. Every shortcut of the program goes through here.

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace vexo::fw {

// GLFW's key codes, so the window feeds them through unchanged.
enum class Key : int {
  Space = 32,
  Minus = 45,
  Digit0 = 48,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  Equal = 61,
  A = 65,
  K = 75,
  L = 76,
  R = 82,
  Escape = 256,
  Enter = 257,
  Tab = 258,
  Backspace = 259,
  Delete = 261,
  Right = 262,
  Left = 263,
  Down = 264,
  Up = 265,
  PageUp = 266,
  PageDown = 267,
  Home = 268,
  End = 269,
  F1 = 290,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  KeypadSubtract = 333,
  KeypadAdd = 334,
  KeypadEnter = 335,
  KeypadEqual = 336,
  LeftShift = 340,
  LeftControl = 341,
  LeftAlt = 342,
  LeftSuper = 343,
  RightShift = 344,
  RightControl = 345,
  RightAlt = 346,
  RightSuper = 347,
};

enum Mods : std::uint8_t { kNoMods = 0, kCtrl = 1, kShift = 2, kAlt = 4, kSuper = 8 };

// The command modifier: Ctrl, or Cmd on macOS.
std::uint8_t command_modifier();

struct KeyPress {
  int key = 0;      // GLFW key code
  char32_t ch = 0;  // what the key makes in the layout, unshifted ('=' , '+', 'k'); 0 if none
  std::uint8_t mods = 0;
  bool repeat = false;
  bool consumed = false;
};

// A shortcut names its key by code or, for the keys that differ between layouts (Plus,
// Equals, Minus), by the character; Shift is ignored for characters.
struct Shortcut {
  std::uint8_t mods = 0;
  int key = -1;
  char32_t ch = 0;
};

// Character a key makes in the current layout; the window asks GLFW, tests use US keys.
using KeyNamer = std::function<char32_t(int key)>;
char32_t us_layout_key_char(int key);

class Keyboard {
 public:
  // Right after ImGui::NewFrame: collects this frame's presses from ImGui's key state.
  void begin_frame(ImGuiIO& io, const KeyNamer& namer);

  const std::vector<KeyPress>& presses() const { return presses_; }
  // Pressed this frame and not consumed; `mods` must match exactly (Shift included).
  bool pressed(Key key, std::uint8_t mods = kNoMods) const;
  bool consume_key(Key key, std::uint8_t mods = kNoMods);
  bool consume_shortcut(const Shortcut& shortcut);
  // A key pressed with any modifiers except those in `excluded`.
  bool consume_key_without(Key key, std::uint8_t excluded);
  bool consumed(Key key) const;

 private:
  KeyPress* find(const Shortcut& shortcut);
  void hide_from_imgui(const KeyPress& press);

  std::vector<KeyPress> presses_;
  ImGuiIO* io_ = nullptr;
};

// Whether an ImGui text field holds the keyboard focus (main-window keys then do nothing).
bool text_field_has_focus();

// ImGui's navigation keys mapped onto GLFW codes, as the GLFW backend does.
void install_glfw_key_map(ImGuiIO& io);

}  // namespace vexo::fw
