#pragma once
// The georeference window: the origin, rotation and scale that place a track-frame session
// (pos_x, pos_y) on the map, applied again on every change.

#include "data/lap.h"
#include "session/loading/loaded_session.h"

namespace vexo {

// Draws the window while its open flag is set and writes the values back. True when they are
// to be applied: one changed or the button was pressed, with track-frame channels in `loaded`.
bool georeference_step(bool& open, GeoTransform& georef, const LoadedSession& loaded);

// The window for one frame over working values: with track-frame channels (`has_pos`) the
// explanation, the four value rows and the apply button, else only the line saying they are
// missing. `apply` is raised by a changed value or the button; the close button clears `open`.
void georeference_window(bool has_pos, GeoTransform& values, bool& apply, bool& open);

}  // namespace vexo
