#pragma once
// The Display menu's "Save layout…" and "Load layout…": a native dialog, then the layout
// file written from the running program or read and applied to it. Failures change nothing
// and say nothing.

#include <optional>
#include <vector>

#include "VexoFramework/platform/file_dialogs.h"
#include "session/shell/app_state.h"
#include "settings/layout_config.h"

namespace vexo {

// The single "JSON" filter, and the save dialog proposing "vexo3d_layout.json".
std::vector<fw::FileFilter> layout_file_filters();
fw::SaveFileRequest layout_save_request();

// Nothing without dialogs (a headless program).
void save_layout_command(fw::FileDialogs* dialogs, const AppState& state);
// The layout read from the chosen file, for the caller to apply; none when the dialog was
// cancelled or the file holds no layout.
std::optional<LayoutConfig> load_layout_command(fw::FileDialogs* dialogs);

}  // namespace vexo
