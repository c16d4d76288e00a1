#pragma once
// The fixed panels of the main window around the central area, in the order they are
// stacked each frame, and the keys handled in the same stretch of the frame.

#include "VexoFramework/panels.h"
#include "session/shell/app_state.h"

namespace vexo {

void menu_bar_panel(fw::PanelStack& panels, AppState& state, bool session_loaded,
                    bool position_pair);
void status_bar_panel(fw::PanelStack& panels, AppState& state);
void channel_list_panel(fw::PanelStack& panels, AppState& state);
void compare_tree_panel(fw::PanelStack& panels, AppState& state);
void tab_bar_panel(fw::PanelStack& panels, AppState& state);

// F4 … F12 (not F10): the layout preset, the pane shown alone and the status notice.
void layout_preset_keys(AppState& state);

}  // namespace vexo
