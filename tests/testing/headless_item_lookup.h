#pragma once
// Finding an ImGui item of a headless frame by its id rather than by a distance from some
// drawn text: the id is rebuilt from the window's and the pushed ids, and the item is the one
// ImGui reports as hovered when the pointer rests on it. The windows searched must have been
// drawn in the last frame.

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "VexoFramework/testing/headless.h"

namespace vexo::testing {

// One level of the id stack: a string (PushID of a text, or the item's label) or an integer.
using IdPart = std::variant<std::string_view, int>;

// The first window drawn whose name contains `name_part` (a child's name is
// "Parent/child_ID"), or null.
inline ImGuiWindow* find_window_by_part(std::string_view name_part) {
  for (ImGuiWindow* w : GImGui->Windows) {
    if (std::string_view(w->Name).find(name_part) != std::string_view::npos) return w;
  }
  return nullptr;
}

// The window of that exact name drawn in the last frame, or null.
inline ImGuiWindow* active_window(std::string_view name) {
  for (ImGuiWindow* w : GImGui->Windows) {
    if (w->Active && std::string_view(w->Name) == name) return w;
  }
  return nullptr;
}

// The first window drawn in the last frame whose name contains the text, or null.
inline ImGuiWindow* active_window_with(std::string_view part) {
  for (ImGuiWindow* w : GImGui->Windows) {
    if (w->Active && std::string_view(w->Name).find(part) != std::string_view::npos) return w;
  }
  return nullptr;
}

// The popup opened with ImGui::OpenPopup in the last frame's stack, the deepest menu level
// at `depth` (0 = the popup itself).
inline ImGuiWindow* popup_level(std::size_t depth) {
  const auto& stack = GImGui->OpenPopupStack;
  if (depth >= static_cast<std::size_t>(stack.Size)) return nullptr;
  ImGuiWindow* w = stack[static_cast<int>(depth)].Window;
  return w && w->Active ? w : nullptr;
}

// The id of an item of `window`, reached through `path` (the pushed ids, then its label),
// hashed as ImGui's PushID/GetID do. 0 without a window.
inline ImGuiID window_item_id(const ImGuiWindow* window, const std::vector<IdPart>& path) {
  if (!window) return 0;
  ImGuiID seed = window->ID;
  for (const IdPart& part : path) {
    if (const auto* text = std::get_if<std::string_view>(&part)) {
      seed = ImHashStr(text->data(), text->size(), seed);
    } else {
      const int n = std::get<int>(part);
      seed = ImHashData(&n, sizeof(n), seed);
    }
  }
  return seed;
}

// Whether the pointer resting at `at` for a frame hovers the item `id`.
inline bool hovers_item(fw::testing::HeadlessUi& ui, const std::function<void()>& body, ImVec2 at,
                        ImGuiID id) {
  ui.mouse_move(at);
  ui.frame(body);
  return id != 0 && GImGui->HoveredId == id;
}

// The first of the points that hovers the item `id`.
inline std::optional<ImVec2> point_on_item(fw::testing::HeadlessUi& ui,
                                           const std::function<void()>& body, ImGuiID id,
                                           const std::vector<ImVec2>& points) {
  for (const ImVec2 p : points) {
    if (hovers_item(ui, body, p, id)) return p;
  }
  return std::nullopt;
}

// The first point that hovers the item `id` going right from `from` in steps of `step`
// pixels, up to `to_x`.
inline std::optional<ImVec2> point_on_item_rightwards(fw::testing::HeadlessUi& ui,
                                                      const std::function<void()>& body, ImGuiID id,
                                                      ImVec2 from, float to_x, float step = 8.0f) {
  for (float x = from.x; x <= to_x; x += step) {
    if (hovers_item(ui, body, {x, from.y}, id)) return ImVec2{x, from.y};
  }
  return std::nullopt;
}

// A point on the item `path` of `window` (pushed ids, then the label), searched `inset`
// pixels right of the window's left edge; none when no point of that line hovers it.
inline std::optional<ImVec2> item_on_column(fw::testing::HeadlessUi& ui,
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
