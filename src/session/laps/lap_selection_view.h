#pragma once
// The joined-laps view of the laps chosen in the lap selector: built from scratch after every
// lap recomputation, selection change, comparison switch, erase or merge. Those ask for it
// with a `LapViewChanged` request, which the frame's channel step makes once.

#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"
#include "session/view/view_state.h"

namespace vexo {

// Drops the joined view and builds it again from `selected_laps` when the comparison is off
// and a session is loaded (clamping the cursor into it). The curves are left to the caller,
// which refreshes them once with whatever else it changed.
void build_lap_selection_view(LoadedSession& loaded, const Comparison& compare);

// Frames the active tab's time windows on what the views show: the joined laps from 0, else
// the whole file; a file without a span to show moves nothing.
void frame_time_windows_on_shown_data(LoadedSession& loaded, ViewState& view);

}  // namespace vexo
