#pragma once
// What a widget reports for the frame, so the caller can test a click, hover or change.

#include <imgui.h>
#include <imgui_internal.h>

namespace vexo::fw {

struct Response {
  ImGuiID id = 0;
  ImRect rect;
  bool hovered = false;
  bool clicked = false;  // primary button
  bool held = false;
  bool changed = false;  // the widget's value changed this frame
  bool has_focus = false;
  bool lost_focus = false;
};

}  // namespace vexo::fw
