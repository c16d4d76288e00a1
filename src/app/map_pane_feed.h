#pragma once
// Keeps the live GPS map in step with the session every frame: its position channels, the
// compared cars, tracks and corners, the gate and the split lines.

#include "app/app_state.h"

namespace vexo {

void map_pane_feed(AppState& state);

}  // namespace vexo
