#pragma once
// The one way the shell zooms every time window to a range: lap clicks, sector zooms, the
// lap-split window and the windows' own "zoom all" share it.

#include "app/app_state.h"

namespace vexo {

// Every time window of the active tab shows [start, end] from its next drawing, its present
// range kept for one zoom undo (when start < end); the cursor goes to `start` in every case.
void set_time_windows_range(AppState& state, double start, double end);

}  // namespace vexo
