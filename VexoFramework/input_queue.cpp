/*
 * Folds queued events into one snapshot for each frame. The pointer, buttons and keys persist in
 * the queue object from call to call, while the marks start blank each time and record what this
 * frame has already taken. An event that conflicts with the marks stays at the front and opens the
 * next frame.
 */
#include "VexoFramework/input_queue.h"

namespace vexo::fw {

namespace {

// GLFW key codes: printable keys lie below 256; the modifiers follow one another.
constexpr int kLeftShift = 340, kLeftControl = 341, kLeftAlt = 342, kLeftSuper = 343;
constexpr int kRightShift = 344, kRightControl = 345, kRightAlt = 346, kRightSuper = 347;

// Relies on the eight codes 340 to 347 being contiguous, left keys before right ones.
bool is_modifier(int key) {
  return key >= kLeftShift && key <= kRightSuper;
}

// Keys whose order against typed text matters to a text edit (arrows, Backspace, Enter…).
bool orders_with_text(int key) {
  return key >= 256 && !is_modifier(key);
}

// What this frame has taken so far.
struct FrameMarks {
  std::array<bool, kInputButtons> button_changed{};
  std::bitset<kInputKeys> key_changed;
  bool any_button = false;
  bool wheel = false;
  bool text = false;
  bool text_key = false;  // a key that orders with text changed
};

}  // namespace

// With a press and release of button 0 waiting, the first call takes the press and stops at the
// release; the second call, its marks blank again, takes the release.
FrameInput InputQueue::next_frame() {
  FrameInput out;
  FrameMarks marks;
  while (!events_.empty()) {
    const InputEvent& event = events_.front();
    bool stop = false;
    if (const auto* move = std::get_if<PointerMoved>(&event)) {
      stop = marks.any_button || marks.wheel;
      if (!stop) pointer_ = InputPoint{move->x, move->y};
    } else if (std::holds_alternative<PointerLeft>(event)) {
      stop = marks.any_button || marks.wheel;
      if (!stop) pointer_.reset();
    } else if (const auto* button = std::get_if<ButtonChanged>(&event)) {
      const auto b = static_cast<std::size_t>(button->button);
      // The sign test matters because GLFW reports unknown keys, and the cast turns a negative
      // code into a huge index.
      if (button->button >= 0 && b < kInputButtons && buttons_[b] != button->down) {
        stop = marks.button_changed[b];
        if (!stop) {
          buttons_[b] = button->down;
          marks.button_changed[b] = true;
          marks.any_button = true;
        }
      }
    } else if (const auto* key = std::get_if<KeyChanged>(&event)) {
      const auto k = static_cast<std::size_t>(key->key);
      if (key->key >= 0 && k < kInputKeys && keys_[k] != key->down) {
        const bool with_text = orders_with_text(key->key);
        stop = marks.key_changed[k] || (with_text && marks.text);
        if (!stop) {
          keys_[k] = key->down;
          marks.key_changed[k] = true;
          marks.text_key |= with_text;
        }
      }
    } else if (const auto* typed = std::get_if<TextTyped>(&event)) {
      stop = marks.text_key;
      if (!stop) {
        out.text.push_back(typed->ch);
        marks.text = true;
      }
    } else if (const auto* scroll = std::get_if<Scrolled>(&event)) {
      stop = marks.any_button;
      if (!stop) {
        out.wheel_x += scroll->dx;
        out.wheel_y += scroll->dy;
        marks.wheel = true;
      }
    }
    // Breaking before the pop keeps the event. Blank marks stop nothing, so a call on a non-empty
    // queue removes at least one event and draining loops end.
    if (stop) break;
    events_.pop_front();
  }
  out.pointer = pointer_;
  out.buttons = buttons_;
  out.keys = keys_;
  out.ctrl = keys_[kLeftControl] || keys_[kRightControl];
  out.shift = keys_[kLeftShift] || keys_[kRightShift];
  out.alt = keys_[kLeftAlt] || keys_[kRightAlt];
  out.super = keys_[kLeftSuper] || keys_[kRightSuper];
  return out;
}

}  // namespace vexo::fw
