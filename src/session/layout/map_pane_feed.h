#pragma once
// Keeps the live GPS map in step with the session every frame: its position channels, the
// compared cars, tracks and corners, the gate, the split lines, the selected lap and the
// tile servers.

#include "session/shell/app_state.h"

namespace vexo {

void map_pane_feed(AppState& state);

// The time at which the map shows the car: the cursor on the joined laps while they are
// shown, else the cursor in session time (compare mode aligns the cursor on a lap).
double map_time(const AppState& state);

}  // namespace vexo
