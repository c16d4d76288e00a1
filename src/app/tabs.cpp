/*
 * Manages the panels of plot windows, of which one is live at a time. The active tab's windows,
 * map state and panes sit in ViewState itself while its PanelTab stays empty; the other tabs hold
 * their own. A switch therefore first parks the live content in its tab and then moves the next
 * tab's content out. tab_bar_ui draws the row and reports clicks as TabRequests, and
 * apply_tab_requests carries them out, so the list of tabs does not change while it is being
 * drawn.
 */
#include "app/tabs.h"

#include <fmt/format.h>
#include <imgui.h>
#include <misc/cpp/imgui_stdlib.h>

#include "VexoFramework/context.h"
#include "VexoFramework/keyboard.h"
#include "VexoFramework/theme.h"
#include "base/unicode.h"
#include "windows/i18n.h"

namespace vexo {

std::string default_tab_name(std::size_t number) {
  return fmt::format("{} {}", translate("Panneau", "Panel"), number);
}

// Moves the live content into its tab. The clears are needed because a moved-from container is not
// guaranteed to be empty, and add_tab relies on finding the view empty afterwards.
void park_active_tab(ViewState& view) {
  if (view.active_tab >= view.tabs.size()) return;
  PanelTab& tab = view.tabs[view.active_tab];
  tab.windows = std::move(view.windows);
  tab.map_state = std::move(view.map_state);
  tab.panes = std::move(view.panes);
  view.windows.clear();
  view.map_state.reset();
  view.panes.clear();
}

// Overwrites the live content, so whatever must be kept has to be parked first. An index out of
// range changes nothing.
void activate_tab(ViewState& view, std::size_t index) {
  if (index >= view.tabs.size()) return;
  view.active_tab = index;
  PanelTab& tab = view.tabs[index];
  view.windows = std::move(tab.windows);
  view.map_state = std::move(tab.map_state);
  view.panes = std::move(tab.panes);
  tab.windows.clear();
  tab.map_state.reset();
  tab.panes.clear();
}

std::vector<std::string> collect_tab_names(const std::vector<PanelTab>& tabs) {
  std::vector<std::string> names;
  names.reserve(tabs.size());
  for (const PanelTab& tab : tabs) names.push_back(tab.name);
  return names;
}

PanelTab new_panel_tab(std::string name) {
  PanelTab tab;
  tab.name = std::move(name);
  return tab;
}

void reset_to_single_tab(ViewState& view) {
  view.windows.clear();
  view.map_state.reset();
  view.panes.clear();
  view.tabs.clear();
  view.tabs.push_back(new_panel_tab(default_tab_name(1)));
  view.active_tab = 0;
  view.map_counter = 0;
}

// The requests of one frame are handled in a fixed order. The rename is committed before a switch,
// an addition or a closing, since each of these clears `renaming_tab` and would lose the typed
// name.
void apply_tab_requests(ViewState& view, const TabRequests& requests) {
  if (requests.start_rename && *requests.start_rename < view.tabs.size()) {
    view.renaming_tab = *requests.start_rename;
    view.rename_text = view.tabs[*requests.start_rename].name;
    view.rename_focus = true;
  }
  if (requests.commit_rename) {
    if (view.renaming_tab && *view.renaming_tab < view.tabs.size()) {
      // " Brakes " becomes "Brakes"; a name of blanks alone is ignored and the old one stays.
      std::string trimmed(unicode::trim(view.rename_text));
      if (!trimmed.empty()) view.tabs[*view.renaming_tab].name = std::move(trimmed);
    }
    view.renaming_tab.reset();
  }
  if (requests.switch_to && *requests.switch_to != view.active_tab &&
      *requests.switch_to < view.tabs.size()) {
    view.renaming_tab.reset();
    view.rename_focus = false;  // the field it was for is gone
    park_active_tab(view);
    activate_tab(view, *requests.switch_to);
  }
  if (requests.add_tab) {
    view.renaming_tab.reset();
    view.rename_focus = false;
    park_active_tab(view);
    view.tabs.push_back(new_panel_tab(default_tab_name(view.tabs.size() + 1)));
    // No activate_tab here: parking left the view empty, which is the content of a new tab.
    view.active_tab = view.tabs.size() - 1;
  }
  // The last tab cannot be closed, so `active_tab` has a tab to point to.
  if (requests.close && *requests.close < view.tabs.size() && view.tabs.size() >= 2) {
    const std::size_t i = *requests.close;
    view.renaming_tab.reset();
    view.rename_focus = false;
    // Parked before the erase, so the active tab's content goes with it if that is the one closed,
    // and otherwise stays in its tab when the positions shift.
    park_active_tab(view);
    const std::size_t active = view.active_tab;
    view.tabs.erase(view.tabs.begin() + static_cast<std::ptrdiff_t>(i));
    // With tabs 0 to 3 and 2 active, closing 0 gives 1, closing 3 leaves 2, and closing 2 gives 2,
    // the former 3. Closing 3 while it is active gives 2, the new last one.
    std::size_t next = active;
    if (i == active) {
      next = std::min(i, view.tabs.size() - 1);
    } else if (i < active) {
      next = active - 1;
    }
    activate_tab(view, next);
  }
}

// Alt+3 gives index 2, whether or not there is a third tab. Nothing is reported while a text field
// has the focus, and the digit keys must have consecutive values.
std::optional<std::size_t> tab_key_request() {
  if (fw::text_field_has_focus()) return std::nullopt;
  const fw::Keyboard& keys = fw::context().keyboard;
  for (int n = 0; n < 9; ++n) {
    const auto key = static_cast<fw::Key>(static_cast<int>(fw::Key::Digit1) + n);
    if (keys.pressed(key, fw::kAlt)) return static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

std::string tab_label(std::size_t index, const std::string& name) {
  if (index < 9) return fmt::format("{}·{}", index + 1, name);
  return name;
}

TabRequests tab_bar_ui(ViewState& view) {
  TabRequests out;
  const bool closable = view.tabs.size() >= 2;
  for (std::size_t i = 0; i < view.tabs.size(); ++i) {
    // The position serves as identity, because two tabs may bear the same name.
    ImGui::PushID(static_cast<int>(i));
    if (i > 0) ImGui::SameLine();
    if (view.renaming_tab == i) {
      ImGui::SetNextItemWidth(fw::pt(110));
      // Asked for once: taking the focus again each frame would keep the user from leaving the
      // field.
      if (view.rename_focus) {
        ImGui::SetKeyboardFocusHere();
        view.rename_focus = false;
      }
      ImGui::InputText("##tab_rename", &view.rename_text);
      if (ImGui::IsItemDeactivated()) out.commit_rename = true;
    } else {
      const std::string label = tab_label(i, view.tabs[i].name);
      const ImVec2 size = ImGui::CalcTextSize(label.c_str());
      if (ImGui::Selectable(label.c_str(), i == view.active_tab,
                            ImGuiSelectableFlags_AllowDoubleClick, size)) {
        // The first click of a double-click has already asked for a switch, so renaming another
        // tab also activates it.
        if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
          out.start_rename = i;
        } else {
          out.switch_to = i;
        }
      }
      if (ImGui::IsItemHovered()) {
        ImGui::SetTooltip("%s", translate("Clic : activer · Double-clic : renommer · Alt+chiffre : rappel",
                                          "Click: activate · Double-click: rename · Alt+digit: recall"));
      }
    }
    if (closable) {
      ImGui::SameLine(0, fw::pt(2));
      if (ImGui::SmallButton("×")) out.close = i;
      if (ImGui::IsItemHovered()) {
        ImGui::SetTooltip("%s", translate("Fermer ce panneau", "Close this panel"));
      }
    }
    ImGui::PopID();
  }
  // A focus request for a rename no tab shows has no field to go to.
  if (!view.renaming_tab || *view.renaming_tab >= view.tabs.size()) view.rename_focus = false;
  ImGui::SameLine();
  if (ImGui::SmallButton("+")) out.add_tab = true;
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", translate("Nouveau panneau", "New panel"));
  return out;
}

}  // namespace vexo
