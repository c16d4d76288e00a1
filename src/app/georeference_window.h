#pragma once
// The georeference window: the origin, rotation and scale that place a track-frame session
// (pos_x, pos_y) on the map, applied again on every change.

#include "app/app_state.h"

namespace vexo {

// Draws the window while its open flag is set, writes the values back and applies them
// when one changed or the button was pressed.
void georeference_step(AppState& state);

}  // namespace vexo
