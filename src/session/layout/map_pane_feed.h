#pragma once
// Keeps the live GPS map in step with the session every frame: its position channels, the
// compared cars, tracks and corners, and the tile servers. The gate, the split lines and the
// selected lap it reads from the frame's context.

#include <span>

#include "plot_model/common/compared_trace.h"
#include "session/shell/app_state.h"

namespace vexo {

// `compared`: the frame's compared labels, made once for the windows and the map.
void map_pane_feed(AppState& state, std::span<const ComparedEntryLabel> compared);

// The time at which the map shows the car: the cursor on the joined laps while they are
// shown, else the cursor in session time (compare mode aligns the cursor on a lap).
double map_time(const AppState& state);

}  // namespace vexo
