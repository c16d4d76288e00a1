#include "VexoFramework/kept_inside.h"

#include <algorithm>

namespace vexo::fw {

ImVec2 kept_inside(const ImRect& window, const ImRect& area) {
  const ImVec2 size = window.GetSize();
  return {std::clamp(window.Min.x, area.Min.x, std::max(area.Min.x, area.Max.x - size.x)),
          std::clamp(window.Min.y, area.Min.y, std::max(area.Min.y, area.Max.y - size.y))};
}

ImRect display_area() {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const ImVec2 pad = GImGui->Style.DisplaySafeAreaPadding;
  return {viewport->Pos + pad, viewport->Pos + viewport->Size - pad};
}

void keep_window_inside(const char* name, const ImRect& area) {
  const ImGuiWindow* known = ImGui::FindWindowByName(name);
  if (!known) return;
  // The full size, not the title bar a collapsed window shows.
  const ImVec2 size = ImMin(known->SizeFull, ImMax(area.GetSize(), ImVec2(1.0f, 1.0f)));
  if (size.x != known->SizeFull.x || size.y != known->SizeFull.y)
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);
  // A window its caller places this frame (centred, say) stands where it is put.
  const ImGuiNextWindowData& next = GImGui->NextWindowData;
  if ((next.Flags & ImGuiNextWindowDataFlags_HasPos) && next.PosCond == ImGuiCond_Always) return;
  const ImVec2 at = kept_inside(ImRect(known->Pos, known->Pos + ImMin(known->Size, size)), area);
  if (at.x != known->Pos.x || at.y != known->Pos.y) ImGui::SetNextWindowPos(at, ImGuiCond_Always);
}

bool begin_popup_inside_display(const char* str_id) {
  const ImGuiContext& g = *GImGui;
  const ImGuiID id = g.CurrentWindow->GetID(str_id);
  const ImRect area = display_area();
  const int level = g.BeginPopupStack.Size;
  const bool open = level < g.OpenPopupStack.Size && g.OpenPopupStack[level].PopupId == id;
  if (open) {
    ImGui::SetNextWindowSizeConstraints({0.0f, 0.0f}, area.GetSize());
    // The toolkit places a popup once, as it appears; rows added later can push it past the
    // bottom. A popup opened this frame is left to the toolkit's own placement.
    char name[20];
    ImFormatString(name, IM_ARRAYSIZE(name), "##Popup_%08x", id);
    const ImGuiWindow* shown = ImGui::FindWindowByName(name);
    if (shown && shown->WasActive && g.OpenPopupStack[level].OpenFrameCount < g.FrameCount) {
      const ImVec2 at = kept_inside(shown->Rect(), area);
      if (at.x != shown->Pos.x || at.y != shown->Pos.y) ImGui::SetNextWindowPos(at);
    }
  }
  return ImGui::BeginPopup(str_id);
}

}  // namespace vexo::fw
