#include "app/menus/menu_titles.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "VexoFramework/context.h"
#include "VexoFramework/keyboard.h"

namespace vexo {

namespace {

// The menu the last click on a title opened (0: none), kept in the bar window's storage.
ImGuiID& opened_by_click(ImGuiWindow* bar) {
  return *reinterpret_cast<ImGuiID*>(
      bar->StateStorage.GetIntRef(bar->GetID("vexo_menu_opened_by_click"), 0));
}

}  // namespace

bool bar_menu(const char* title) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return false;
  // The title's selectable has the menu's own id (an empty id pushed onto the title).
  const ImGuiID id = window->GetID(title);
  const bool was_open = ImGui::IsPopupOpen(id, ImGuiPopupFlags_None);
  bool open = ImGui::BeginMenu(title);  // when open, the menu is the current window
  const bool clicked = ImGui::IsMouseClicked(ImGuiMouseButton_Left) && GImGui->HoveredId == id;
  if (!clicked) return open;
  ImGuiID& by_click = opened_by_click(window);
  if (!was_open) {
    by_click = id;  // opens now, or next frame when another menu was open
  } else if (!open) {
    if (by_click == id) {
      by_click = 0;  // the second click on the title that opened it: stays closed
    } else {
      // The toolkit took the click for a close; the menu came up by hovering, so the user
      // is switching to it. A second submission of the same menu opens it in this frame.
      ImGui::OpenPopup(title);
      open = ImGui::BeginMenu(title);
      by_click = id;
    }
  }
  return open;
}

void close_bar_menu_on_escape(bool menu_open) {
  if (!menu_open || !fw::context().keyboard.consume_key(fw::Key::Escape)) return;
  ImGui::ClosePopupToLevel(GImGui->BeginPopupStack.Size, true);
  opened_by_click(ImGui::GetCurrentWindow()) = 0;
}

}  // namespace vexo
