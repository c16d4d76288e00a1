/*
 * Keeps the active tab's contents live in `ViewState` and the other tabs' in their `PanelTab`
 * records, moving them rather than copying. Changing tabs is a park followed by an activation;
 * activating without parking first would overwrite the live windows, map state and panes. The tile
 * tree and pane keys are not moved and stay in the record. `apply_tab_requests` keeps this order
 * for the tab bar's requests.
 */
#include "session/view/tabs.h"

#include <fmt/format.h>

#include "base/unicode.h"
#include "i18n/i18n.h"

namespace vexo {

std::string default_tab_name(std::size_t number) {
  return fmt::format("{} {}", translate("Panneau", "Panel"), number);
}

void park_active_tab(ViewState& view) {
  if (view.active_tab >= view.tabs.size()) return;
  PanelTab& tab = view.tabs[view.active_tab];
  tab.windows = std::move(view.windows);
  tab.map_state = std::move(view.map_state);
  tab.panes = std::move(view.panes);
  view.windows.clear();
  // Moving from an optional leaves it engaged, so this reset is what empties the live map state.
  view.map_state.reset();
  view.panes.clear();
}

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

void apply_tab_requests(ViewState& view, const TabRequests& requests) {
  if (requests.start_rename && *requests.start_rename < view.tabs.size()) {
    view.renaming_tab = *requests.start_rename;
    view.rename_text = view.tabs[*requests.start_rename].name;
    view.rename_focus = true;
  }
  if (requests.commit_rename) {
    if (view.renaming_tab && *view.renaming_tab < view.tabs.size()) {
      // A name that is blank after trimming is ignored and the tab keeps its old one; the rename
      // ends either way.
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
    // Parking has left the live members empty, which is what a new tab holds, so no activation is
    // needed.
    view.active_tab = view.tabs.size() - 1;
  }
  // The last remaining tab is never closed. The index is read against the tabs as they stand after
  // a switch or an addition.
  if (requests.close && *requests.close < view.tabs.size() && view.tabs.size() >= 2) {
    const std::size_t i = *requests.close;
    view.renaming_tab.reset();
    view.rename_focus = false;
    // Parking first puts the live contents in their record, so closing the active tab drops them
    // with it and closing another keeps them.
    park_active_tab(view);
    const std::size_t active = view.active_tab;
    view.tabs.erase(view.tabs.begin() + static_cast<std::ptrdiff_t>(i));
    // The active index is corrected for the erased record. With three tabs and tab 2 active,
    // closing 0 makes it 1; closing 2 itself takes min(2, 1) = 1, the new last tab.
    std::size_t next = active;
    if (i == active) {
      next = std::min(i, view.tabs.size() - 1);
    } else if (i < active) {
      next = active - 1;
    }
    activate_tab(view, next);
  }
}

std::string tab_label(std::size_t index, const std::string& name) {
  if (index < 9) return fmt::format("{}·{}", index + 1, name);
  return name;
}

}  // namespace vexo
