#pragma once
// Laps of the session from the lap settings. The full lap machinery (trigger, GPS gate,
// standing start, sectors) replaces this; until then the manual cuts split the session.

#include "app/app_state.h"

namespace vexo {

// Recomputes `session_laps` and `sector_times` from `lap_config` (kept when the laps came
// with the data) and refreshes the curves.
void recompute_laps(AppState& state);

// "0" for a standing-start lap, "OUT" for lap 1, "IN" for the last, else the number − 1.
std::string lap_label(const Lap& lap, std::size_t lap_count);

}  // namespace vexo
