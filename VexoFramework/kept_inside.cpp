#include "VexoFramework/kept_inside.h"

#include <algorithm>

namespace vexo::fw {

ImVec2 kept_inside(const ImRect& window, const ImRect& area) {
  const ImVec2 size = window.GetSize();
  return {std::clamp(window.Min.x, area.Min.x, std::max(area.Min.x, area.Max.x - size.x)),
          std::clamp(window.Min.y, area.Min.y, std::max(area.Min.y, area.Max.y - size.y))};
}

void keep_window_inside(const char* name, const ImRect& area) {
  const ImGuiWindow* known = ImGui::FindWindowByName(name);
  if (!known) return;
  const ImVec2 at = kept_inside(known->Rect(), area);
  if (at.x != known->Pos.x || at.y != known->Pos.y) ImGui::SetNextWindowPos(at, ImGuiCond_Always);
}

}  // namespace vexo::fw
