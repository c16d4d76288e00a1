#include "app/comparison/compared_file_dialog.h"

#include "app/shell/ui_state.h"
#include "session/comparison/compared_files.h"

namespace vexo {

void add_compared_file_dialog(AppState& state) {
  if (!state.ui->file_dialogs) return;
  const auto path = state.ui->file_dialogs->open_file(compared_file_filters());
  if (!path) return;
  add_compared_file(state.loaded, state.compare, state.view, state.status,
                    state.analysis.lap_config, *path);
}

}  // namespace vexo
