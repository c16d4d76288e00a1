/*
 * Draws the row of tabs and reads the Alt+digit keys, reporting what the user wants as requests
 * instead of changing the tab list, which therefore stays intact while it is looped over. The view
 * state written here is the rename text and its focus flag.
 */
#include "app/layout/tab_bar.h"

#include <imgui.h>
#include <misc/cpp/imgui_stdlib.h>

#include "VexoFramework/context.h"
#include "VexoFramework/keyboard.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/tooltip.h"
#include "i18n/i18n.h"

namespace vexo {

// The index counts from zero and is not compared with the number of tabs: Alt+3 gives 2 even with
// two tabs open.
std::optional<std::size_t> tab_key_request() {
  if (fw::text_field_has_focus()) return std::nullopt;
  const fw::Keyboard& keys = fw::context().keyboard;
  for (int n = 0; n < 9; ++n) {
    // This arithmetic relies on the nine digit keys being consecutive in the enum.
    const auto key = static_cast<fw::Key>(static_cast<int>(fw::Key::Digit1) + n);
    if (keys.pressed(key, fw::kAlt)) return static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

TabRequests tab_bar_ui(ViewState& view) {
  TabRequests out;
  // The last remaining tab gets no close button.
  const bool closable = view.tabs.size() >= 2;
  for (std::size_t i = 0; i < view.tabs.size(); ++i) {
    // The close buttons and possibly the labels repeat from tab to tab, so the index keeps their
    // ImGui ids apart.
    ImGui::PushID(static_cast<int>(i));
    if (i > 0) ImGui::SameLine();
    if (view.renaming_tab == i) {
      ImGui::SetNextItemWidth(fw::pt(110));
      // Focus is taken once, for the widget that follows; left set, the flag would grab the
      // keyboard again every frame.
      if (view.rename_focus) {
        ImGui::SetKeyboardFocusHere();
        view.rename_focus = false;
      }
      ImGui::InputText("##tab_rename", &view.rename_text);
      if (ImGui::IsItemDeactivated()) out.commit_rename = true;
    } else {
      const std::string label = tab_label(i, view.tabs[i].name);
      // An explicit size is needed because a Selectable otherwise fills the remaining width and
      // leaves no room for the next tab.
      const ImVec2 size = ImGui::CalcTextSize(label.c_str());
      if (ImGui::Selectable(label.c_str(), i == view.active_tab,
                            ImGuiSelectableFlags_AllowDoubleClick, size)) {
        // The first click of a double-click has already asked for the switch, so the second only
        // starts the rename.
        if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
          out.start_rename = i;
        } else {
          out.switch_to = i;
        }
      }
      if (ImGui::IsItemHovered()) {
        fw::tooltip(translate("Clic : activer · Double-clic : renommer · Alt+chiffre : rappel",
                              "Click: activate · Double-click: rename · Alt+digit: recall"));
      }
    }
    if (closable) {
      ImGui::SameLine(0, fw::pt(2));
      if (ImGui::SmallButton("×")) out.close = i;
      if (ImGui::IsItemHovered()) {
        fw::tooltip(translate("Fermer ce panneau", "Close this panel"));
      }
    }
    ImGui::PopID();
  }
  // A focus request for a rename no tab shows has no field to go to.
  if (!view.renaming_tab || *view.renaming_tab >= view.tabs.size()) view.rename_focus = false;
  ImGui::SameLine();
  if (ImGui::SmallButton("+")) out.add_tab = true;
  fw::item_tooltip(translate("Nouveau panneau", "New panel"));
  return out;
}

}  // namespace vexo
