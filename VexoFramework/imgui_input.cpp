/*
 * Overwrites ImGui's held mouse, button and key state with one frame's snapshot, then adds that
 * frame's wheel and text.
 */
#include "VexoFramework/imgui_input.h"

#include <cfloat>

namespace vexo::fw {

void apply_frame_input(ImGuiIO& io, const FrameInput& input) {
  // ImGui takes -FLT_MAX as no mouse at all, so no widget counts as hovered after the pointer
  // leaves.
  io.MousePos =
      input.pointer ? ImVec2{input.pointer->x, input.pointer->y} : ImVec2{-FLT_MAX, -FLT_MAX};
  static_assert(kInputButtons <= IM_ARRAYSIZE(io.MouseDown));
  for (std::size_t b = 0; b < kInputButtons; ++b) io.MouseDown[b] = input.buttons[b];
  static_assert(kInputKeys <= IM_ARRAYSIZE(io.KeysDown));
  for (std::size_t k = 0; k < kInputKeys; ++k) io.KeysDown[k] = input.keys[k];
  io.KeyCtrl = input.ctrl;
  io.KeyShift = input.shift;
  io.KeyAlt = input.alt;
  io.KeySuper = input.super;
  io.MouseWheelH += input.wheel_x;
  io.MouseWheel += input.wheel_y;
  for (char32_t c : input.text) io.AddInputCharacter(static_cast<unsigned>(c));
}

}  // namespace vexo::fw
