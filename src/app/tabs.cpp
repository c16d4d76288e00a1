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

void park_active_tab(AppState& state) {
  if (state.active_tab >= state.tabs.size()) return;
  PanelTab& tab = state.tabs[state.active_tab];
  tab.windows = std::move(state.windows);
  tab.map_state = std::move(state.map_state);
  state.windows.clear();
  state.map_state.reset();
}

void activate_tab(AppState& state, std::size_t index) {
  if (index >= state.tabs.size()) return;
  state.active_tab = index;
  PanelTab& tab = state.tabs[index];
  state.windows = std::move(tab.windows);
  state.map_state = std::move(tab.map_state);
  tab.windows.clear();
  tab.map_state.reset();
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

void reset_to_single_tab(AppState& state) {
  state.windows.clear();
  state.map_state.reset();
  state.tabs.clear();
  state.tabs.push_back(new_panel_tab(default_tab_name(1)));
  state.active_tab = 0;
  state.map_counter = 0;
}

void apply_tab_requests(AppState& state, const TabRequests& requests) {
  if (requests.start_rename && *requests.start_rename < state.tabs.size()) {
    state.renaming_tab = *requests.start_rename;
    state.rename_text = state.tabs[*requests.start_rename].name;
    state.rename_focus = true;
  }
  if (requests.commit_rename) {
    if (state.renaming_tab && *state.renaming_tab < state.tabs.size()) {
      std::string trimmed(unicode::trim(state.rename_text));
      if (!trimmed.empty()) state.tabs[*state.renaming_tab].name = std::move(trimmed);
    }
    state.renaming_tab.reset();
  }
  if (requests.switch_to && *requests.switch_to != state.active_tab &&
      *requests.switch_to < state.tabs.size()) {
    state.renaming_tab.reset();
    park_active_tab(state);
    activate_tab(state, *requests.switch_to);
  }
  if (requests.add_tab) {
    state.renaming_tab.reset();
    park_active_tab(state);
    state.tabs.push_back(new_panel_tab(default_tab_name(state.tabs.size() + 1)));
    state.active_tab = state.tabs.size() - 1;
  }
  if (requests.close && *requests.close < state.tabs.size() && state.tabs.size() >= 2) {
    const std::size_t i = *requests.close;
    state.renaming_tab.reset();
    park_active_tab(state);
    const std::size_t active = state.active_tab;
    state.tabs.erase(state.tabs.begin() + static_cast<std::ptrdiff_t>(i));
    std::size_t next = active;
    if (i == active) {
      next = std::min(i, state.tabs.size() - 1);
    } else if (i < active) {
      next = active - 1;
    }
    activate_tab(state, next);
  }
}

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

TabRequests tab_bar_ui(AppState& state) {
  TabRequests out;
  const bool closable = state.tabs.size() >= 2;
  for (std::size_t i = 0; i < state.tabs.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    if (i > 0) ImGui::SameLine();
    if (state.renaming_tab == i) {
      ImGui::SetNextItemWidth(fw::pt(110));
      if (state.rename_focus) {
        ImGui::SetKeyboardFocusHere();
        state.rename_focus = false;
      }
      ImGui::InputText("##tab_rename", &state.rename_text);
      if (ImGui::IsItemDeactivated()) out.commit_rename = true;
    } else {
      const std::string label = tab_label(i, state.tabs[i].name);
      const ImVec2 size = ImGui::CalcTextSize(label.c_str());
      if (ImGui::Selectable(label.c_str(), i == state.active_tab,
                            ImGuiSelectableFlags_AllowDoubleClick, size)) {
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
  ImGui::SameLine();
  if (ImGui::SmallButton("+")) out.add_tab = true;
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", translate("Nouveau panneau", "New panel"));
  return out;
}

}  // namespace vexo
