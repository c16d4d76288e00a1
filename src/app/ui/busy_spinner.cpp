/*
 * Draws three quarters of a circle whose starting angle comes from ImGui's clock, so no state is
 * kept between calls.
 */
#include "app/ui/busy_spinner.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace vexo {

void busy_spinner() {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return;
  const float side = ImGui::GetFrameHeight();
  const ImRect bb(window->DC.CursorPos, window->DC.CursorPos + ImVec2(side, side));
  ImGui::ItemSize(bb);
  if (!ImGui::ItemAdd(bb, 0)) return;
  const float radius = side * 0.3f;
  const float thickness = std::max(1.0f, side * 0.1f);
  // At 6 radians per second a turn takes about 1.05 s; wrapping before the cast to float keeps the
  // angle precise in long runs.
  const float start = static_cast<float>(std::fmod(ImGui::GetTime() * 6.0, 2.0 * IM_PI));
  ImDrawList* draw = window->DrawList;
  draw->PathArcTo(bb.GetCenter(), radius, start, start + IM_PI * 1.5f, 24);
  draw->PathStroke(ImGui::GetColorU32(ImGuiCol_Text), 0, thickness);
}

}  // namespace vexo
