#pragma once
// The lap-split settings window and the confirmation of the cuts marked in split mode, each
// while its flag is set, with what they report: preferences, recomputation, zoom, cuts.

#include "app/app_state.h"

namespace vexo {

void show_lap_split_windows(AppState& state);

}  // namespace vexo
