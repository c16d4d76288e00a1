#pragma once
// The fixed panels of the main window around the central area, in the order they are
// stacked each frame, and the keys handled in the same stretch of the frame.

#include <functional>
#include <optional>
#include <string>

#include "VexoFramework/panels.h"
#include "app/channel_panel/channel_panel.h"
#include "session/shell/app_state.h"

namespace vexo {

void menu_bar_panel(fw::PanelStack& panels, AppState& state, bool session_loaded,
                    bool position_pair);
// True when the zoom control changed the interface scale, for the caller to store. A
// remembered VBOX offset forgotten from the bar is stored here.
[[nodiscard]] bool status_bar_panel(fw::PanelStack& panels, const LoadedSession& loaded,
                                    const ViewState& view, const SessionOpens& opening,
                                    StatusLine& status, PreferenceState& prefs,
                                    const LapConfig& laps);
// What the list gathered this frame, for the channel panel's actions to carry out.
[[nodiscard]] ChannelPanelActions channel_list_panel(fw::PanelStack& panels,
                                                     const LoadedSession& loaded,
                                                     ChannelListState& channel_list);
// While comparing a session: the panel at the right, with `tree` drawing its body.
void show_compare_tree_panel(fw::PanelStack& panels, const LoadedSession& loaded,
                             const Comparison& compare, const std::function<void()>& tree);
void show_tab_bar_panel(fw::PanelStack& panels, ViewState& view);

// A function key's layout: the preset, the pane then shown alone and the notice naming it.
struct LayoutPresetChoice {
  LayoutPreset preset = LayoutPreset::All;
  std::optional<PaneRef> alone;
  std::string note;
};
// F4 … F12 (not F10) pressed this frame, with the first pane of the kind shown alone.
std::optional<LayoutPresetChoice> layout_preset_keys(const AppState& state);
// The preset, its pane maximised (none for the others) and the status notice.
void apply_layout_preset(ViewState& view, StatusLine& status, LayoutPresetChoice choice);

}  // namespace vexo
