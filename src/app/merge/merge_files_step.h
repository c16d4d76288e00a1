#pragma once
// The merge window of the frame: the sources beside the session, and the requests its rows
// make (remove, shift a clock, add, merge, close) carried out after it is drawn.

#include "session/shell/app_state.h"

namespace vexo {

// The File menu's and the palette's command: shows the window.
void open_merge_window(MergeDialogState& dialog);

// Each frame; draws nothing while the window is closed.
void merge_files_step(AppState& state);

}  // namespace vexo
