#pragma once
// The comparison panel: which files and laps are ticked, what the deltas are measured
// against, the extra files of the comparison and the window on the delta channels.

#include "session/shell/app_state.h"

namespace vexo {

// Draws the panel's content in the current panel area and applies what the user asked.
void comparison_window(AppState& state);

}  // namespace vexo
