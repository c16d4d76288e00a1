#pragma once
// Finding the items of popups, menus and small windows in headless frames: the window must
// have been drawn in the last frame, and the item is found by resting the pointer on the
// points of a vertical line through the window, from the bottom up, until ImGui reports the
// item as hovered.

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "VexoFramework/testing/headless.h"
#include "testing/headless_item_lookup.h"

namespace vexo::testing {

// The window of that exact name drawn in the last frame, or null.
inline ImGuiWindow* xy_probe_active_window(std::string_view name) {
  for (ImGuiWindow* w : GImGui->Windows) {
    if (w->Active && std::string_view(w->Name) == name) return w;
  }
  return nullptr;
}

// The first window drawn in the last frame whose name contains the text, or null.
inline ImGuiWindow* xy_probe_active_window_with(std::string_view part) {
  for (ImGuiWindow* w : GImGui->Windows) {
    if (w->Active && std::string_view(w->Name).find(part) != std::string_view::npos) return w;
  }
  return nullptr;
}

// The popup opened with ImGui::OpenPopup in the last frame's stack, the deepest menu level
// at `depth` (0 = the popup itself).
inline ImGuiWindow* xy_probe_popup_level(std::size_t depth) {
  const auto& stack = GImGui->OpenPopupStack;
  if (depth >= static_cast<std::size_t>(stack.Size)) return nullptr;
  ImGuiWindow* w = stack[static_cast<int>(depth)].Window;
  return w && w->Active ? w : nullptr;
}

// A point on the item `path` of `window` (pushed ids, then the label), searched `inset`
// pixels right of the window's left edge; none when no point of that line hovers it.
inline std::optional<ImVec2> xy_probe_item(fw::testing::HeadlessUi& ui,
                                           const std::function<void()>& body, ImGuiWindow* window,
                                           const std::vector<IdPart>& path, float inset = 24.0f) {
  if (!window) return std::nullopt;
  const ImGuiID id = window_item_id(window, path);
  const ImRect r = window->Rect();
  // From the bottom up: a submenu opened on the way blocks the plain entries of its parent
  // (ImGui gives the open submenu the focus), and entries below every submenu come first.
  for (float y = r.Max.y - 3.0f; y > r.Min.y; y -= 4.0f) {
    if (hovers_item(ui, body, {r.Min.x + inset, y}, id)) return ImVec2{r.Min.x + inset, y};
  }
  return std::nullopt;
}

}  // namespace vexo::testing
