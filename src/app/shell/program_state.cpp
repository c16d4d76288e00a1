// The program's own state: the kinds of pane and window it draws, and the interface's record.

#include "app/ui/ui_state.h"
#include "session/shell/app_state.h"
#include "session/view/window_kinds.h"

namespace vexo {

namespace {

void delete_ui_state(UiState* ui) {
  delete ui;
}

}  // namespace

// The order of the Windows menu, and of the windows and panels drawn.
WindowKinds program_window_kinds() {
  WindowKinds kinds;
  kinds.add(plot_window_kind());
  kinds.add(map_window_kind());
  kinds.add(view3d_window_kind());
  kinds.add(view360_window_kind());
  kinds.add(engine_speed_window_kind());
  kinds.add(maptiler_key_window_kind());
  kinds.add(minimap_window_kind());
  kinds.add(rtk_window_kind());
  // The fixed panels in the order they are stacked: a panel stacked earlier takes the outer
  // part of its edge.
  kinds.add(menu_bar_kind());
  kinds.add(status_bar_kind());
  kinds.add(lap_strip_kind());
  kinds.add(channel_list_kind());
  kinds.add(compare_tree_kind());
  kinds.add(fusion_dock_kind());
  kinds.add(tab_bar_kind());
  return kinds;
}

AppState::AppState() : AppState(program_window_kinds()) {
  ui = std::unique_ptr<UiState, void (*)(UiState*)>(new UiState(), delete_ui_state);
}

}  // namespace vexo
