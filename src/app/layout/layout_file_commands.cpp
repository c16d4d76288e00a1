#include "app/layout/layout_file_commands.h"

#include "app/shell/ui_state.h"
#include "session/layout/layout_apply.h"
#include "session/layout/layout_capture.h"
#include "session/layout/layout_file.h"

namespace vexo {

std::vector<fw::FileFilter> layout_file_filters() {
  return {{"JSON", {"json"}}};
}

fw::SaveFileRequest layout_save_request() {
  return {layout_file_filters(), "json", "vexo3d_layout.json"};
}

void save_layout_command(AppState& state) {
  if (!state.ui->file_dialogs) return;
  const auto path = state.ui->file_dialogs->save_file(layout_save_request());
  if (!path) return;
  (void)write_layout_file(capture_layout(state), *path);
}

void load_layout_command(AppState& state) {
  if (!state.ui->file_dialogs) return;
  const auto path = state.ui->file_dialogs->open_file(layout_file_filters());
  if (!path) return;
  if (auto layout = read_layout_file(*path)) apply_layout(state, *layout);
}

}  // namespace vexo
