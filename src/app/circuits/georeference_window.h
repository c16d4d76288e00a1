#pragma once
// The georeference window: the origin, rotation and scale that place a track-frame session
// (pos_x, pos_y) on the map, applied again on every change.

#include "data/lap.h"
#include "session/shell/app_state.h"

namespace vexo {

// Draws the window while its open flag is set, writes the values back and applies them
// when one changed or the button was pressed.
void georeference_step(AppState& state);

// The window for one frame over working values: with track-frame channels (`has_pos`) the
// explanation, the four value rows and the apply button, else only the line saying they are
// missing. `apply` is raised by a changed value or the button; the close button clears `open`.
void georeference_window(bool has_pos, GeoTransform& values, bool& apply, bool& open);

}  // namespace vexo
