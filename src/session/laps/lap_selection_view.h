#pragma once
// The joined-laps view of the laps chosen in the lap selector: built from scratch after every
// lap recomputation, selection change, comparison switch, erase or merge.

#include "session/shell/app_state.h"

namespace vexo {

// Drops the joined view and builds it again from `selected_laps` when the comparison is off
// and a session is loaded (clamping the cursor into it). The curves are left to the caller,
// which refreshes them once with whatever else it changed.
void build_lap_selection_view(LoadedSession& loaded, const Comparison& compare);

// Drops the joined view, builds it again from `selected_laps` when the comparison is off and a
// session is loaded (clamping the cursor into it), and refreshes the curves of every window.
void rebuild_lap_selection_view(LoadedSession& loaded, const Comparison& compare, ViewState& view);

}  // namespace vexo
