#pragma once
// The window's input events in arrival order, handed out one frame's worth at a time.
//
// ImGui 1.86 reads button and key state once per frame, so a press and its release that
// arrive between two frames (a touchpad tap, a fast click, a short key press) would never be
// seen. The queue gives each frame at most one transition per button and per key, and keeps
// the order in which ImGui applies things within a frame true to the order they happened:
// the window feeds it from its callbacks and draws another frame while it is not empty.

#include <array>
#include <bitset>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <variant>

namespace vexo::fw {

struct PointerMoved {
  float x = 0, y = 0;
};
struct PointerLeft {};
struct ButtonChanged {
  int button = 0;  // 0 left, 1 right, 2 middle…
  bool down = false;
};
struct KeyChanged {
  int key = 0;  // GLFW key code
  bool down = false;
};
struct TextTyped {
  char32_t ch = 0;
};
struct Scrolled {
  float dx = 0, dy = 0;  // notches; positive y: away from the user
};
using InputEvent =
    std::variant<PointerMoved, PointerLeft, ButtonChanged, KeyChanged, TextTyped, Scrolled>;

inline constexpr std::size_t kInputButtons = 5;
inline constexpr std::size_t kInputKeys = 512;

struct InputPoint {
  float x = 0, y = 0;
};

// What ImGui is given for one frame: the held state after this frame's events, and the
// wheel and text of this frame.
struct FrameInput {
  std::optional<InputPoint> pointer;  // none: outside the window
  std::array<bool, kInputButtons> buttons{};
  std::bitset<kInputKeys> keys;
  bool ctrl = false, shift = false, alt = false, super = false;
  float wheel_x = 0, wheel_y = 0;
  std::u32string text;
};

class InputQueue {
 public:
  void push(const InputEvent& event) { events_.push_back(event); }
  bool empty() const { return events_.empty(); }

  // Takes events from the front until one would break the frame's order:
  // - a second transition of the same button or key;
  // - a pointer move after a button changed or the wheel turned (a click lands where it
  //   was made, a wheel notch where the pointer was);
  // - a wheel turn after a button changed;
  // - a change of a key other than a printable key or a modifier after text, and text after
  //   such a change (ImGui's text edit applies the frame's characters before its keys).
  // Events that change nothing (a release of a key not held) are dropped.
  FrameInput next_frame();

 private:
  std::deque<InputEvent> events_;
  std::optional<InputPoint> pointer_;
  std::array<bool, kInputButtons> buttons_{};
  std::bitset<kInputKeys> keys_;
};

}  // namespace vexo::fw
