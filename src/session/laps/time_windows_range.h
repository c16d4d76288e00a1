#pragma once
// The one way the shell zooms every time window to a range: lap clicks, sector zooms, the
// lap-split window and the windows' own "zoom all" share it.

#include "session/loading/loaded_session.h"
#include "session/view/view_state.h"

namespace vexo {

// Every time window of the active tab shows [start, end] from its next drawing, its present
// range kept for one zoom undo (when start < end); the cursor goes to `start` in every case.
void set_time_windows_range(ViewState& view, LoadedSession& loaded, double start, double end);

// The same without moving the cursor, and the range becomes the shared one at once: a report
// row clicked zooms onto its lap, and a cursor moved to the lap's start would fall on the end
// of the lap before it, which the reports would then take as the current lap.
void show_time_windows_range(ViewState& view, double start, double end);

}  // namespace vexo
