#pragma once
// Typing and dragging into the fields of a headless frame.

#include <functional>
#include <string_view>

#include "VexoFramework/testing/headless.h"

namespace vexo::testing {

// Clicks `at` `clicks` times (twice opens a drag value's typing mode) and replaces the field's
// text by `text`, without committing it.
inline void type_over_field(fw::testing::HeadlessUi& ui, const std::function<void()>& body,
                            ImVec2 at, int clicks, std::string_view text) {
  ui.mouse_move(at);
  ui.frame(body);
  for (int i = 0; i < clicks; ++i) {
    ui.mouse_down(0);
    ui.frame(body);
    ui.mouse_up(0);
    ui.frame(body);
  }
  ui.frames(2, body);
  ui.press(fw::Key::A, fw::kCtrl);
  ui.frame(body);
  ui.type(text);
  ui.frame(body);
}

// The same, then Enter. Starts after the double-click time, so these clicks never continue an
// earlier pair.
inline void type_into_field(fw::testing::HeadlessUi& ui, const std::function<void()>& body,
                            ImVec2 at, int clicks, std::string_view text) {
  ui.frames(30, body);
  type_over_field(ui, body, at, clicks, text);
  ui.press(fw::Key::Enter);
  ui.frames(3, body);
}

// The button goes down over `at`, the pointer moves `dx` to the right in one frame, then the
// button goes up.
inline void drag_field(fw::testing::HeadlessUi& ui, const std::function<void()>& body, ImVec2 at,
                       float dx) {
  ui.mouse_move(at);
  ui.frame(body);
  ui.mouse_down(0);
  ui.frame(body);
  ui.mouse_move({at.x + dx, at.y});
  ui.frame(body);
  ui.mouse_up(0);
  ui.frames(2, body);
}

}  // namespace vexo::testing
