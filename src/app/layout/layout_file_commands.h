#pragma once
// The Display menu's "Save layout…" and "Load layout…": a native dialog, then the layout
// file written from the running program or read and applied to it. Failures change nothing
// and say nothing.

#include <vector>

#include "VexoFramework/platform/file_dialogs.h"
#include "session/shell/app_state.h"

namespace vexo {

// The single "JSON" filter, and the save dialog proposing "vexo3d_layout.json".
std::vector<fw::FileFilter> layout_file_filters();
fw::SaveFileRequest layout_save_request();

void save_layout_command(AppState& state);
void load_layout_command(AppState& state);

}  // namespace vexo
