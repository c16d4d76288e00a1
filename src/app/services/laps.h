#pragma once
// Laps of the session from the lap settings. The full lap machinery (trigger, GPS gate,
// standing start, sectors) replaces this; until then the manual cuts split the session.

#include "app/app_state.h"

namespace vexo {

// Recomputes `session_laps` and `sector_times` from `lap_config` (kept when the laps came
// with the data) and refreshes the curves.
void recompute_laps(AppState& state);

}  // namespace vexo
