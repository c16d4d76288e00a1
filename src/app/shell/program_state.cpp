// The program's own state: the kinds of pane and window it draws, and the interface's record.

#include "app/ui/ui_state.h"
#include "session/layout/window_kinds.h"
#include "session/shell/app_state.h"

namespace vexo {

namespace {

void delete_ui_state(UiState* ui) {
  delete ui;
}

}  // namespace

// The order of the Windows menu.
WindowKinds program_window_kinds() {
  WindowKinds kinds;
  kinds.add(plot_window_kind());
  kinds.add(map_window_kind());
  kinds.add(view3d_window_kind());
  kinds.add(view360_window_kind());
  kinds.add(engine_speed_window_kind());
  kinds.add(maptiler_key_window_kind());
  kinds.add(minimap_window_kind());
  return kinds;
}

AppState::AppState() : AppState(program_window_kinds()) {
  ui = std::unique_ptr<UiState, void (*)(UiState*)>(new UiState(), delete_ui_state);
}

}  // namespace vexo
