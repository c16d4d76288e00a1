#pragma once
// Tabs of the main window: moving the active tab's contents between the live members and
// the tab records, the tab bar, and the requests it reports.

#include <optional>
#include <string>
#include <vector>

#include "session/view/view_state.h"

namespace vexo {

// Moves the live windows and map state into the active tab, leaving the live ones empty.
void park_active_tab(ViewState& view);
// Makes tab `index` (valid) active: its windows and map state become the live ones.
void activate_tab(ViewState& view, std::size_t index);

std::vector<std::string> collect_tab_names(const std::vector<PanelTab>& tabs);

// A new tab with no map state, no tile tree, no windows and no pane keys.
PanelTab new_panel_tab(std::string name);

// Drops every tab and the live contents; one new "Panneau 1" tab becomes active.
void reset_to_single_tab(ViewState& view);

// What the tab bar asked for this frame, each at most once.
struct TabRequests {
  std::optional<std::size_t> start_rename;
  bool commit_rename = false;
  std::optional<std::size_t> switch_to;
  bool add_tab = false;
  std::optional<std::size_t> close;
};

// Carries the requests out in their fixed order.
void apply_tab_requests(ViewState& view, const TabRequests& requests);

// The label of tab `index` (0-based): "N·name" for the first nine, the bare name after.
std::string tab_label(std::size_t index, const std::string& name);

}  // namespace vexo
