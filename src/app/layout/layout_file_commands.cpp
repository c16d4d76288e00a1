/*
 * Saves and loads a layout through the native dialogs, with the same JSON filter for both, and
 * gives up quietly when there are no dialogs or no path is chosen.
 */
#include "app/layout/layout_file_commands.h"

#include "session/layout/layout_capture.h"
#include "session/layout/layout_file.h"

namespace vexo {

std::vector<fw::FileFilter> layout_file_filters() {
  return {{"JSON", {"json"}}};
}

fw::SaveFileRequest layout_save_request() {
  return {layout_file_filters(), "json", "vexo3d_layout.json"};
}

void save_layout_command(fw::FileDialogs* dialogs, const AppState& state) {
  if (!dialogs) return;
  const auto path = dialogs->save_file(layout_save_request());
  // The layout is captured only once a path is known, so a cancelled dialog costs nothing.
  if (!path) return;
  (void)write_layout_file(capture_layout(state), *path);
}

std::optional<LayoutConfig> load_layout_command(fw::FileDialogs* dialogs) {
  if (!dialogs) return std::nullopt;
  const auto path = dialogs->open_file(layout_file_filters());
  if (!path) return std::nullopt;
  return read_layout_file(*path);
}

}  // namespace vexo
