#pragma once
// The map's title row: title, close, maximise, Auto-zoom, Centrage, Virages and the two menus.

#include "map_model/gps_map_state.h"

namespace vexo {

void map_title_row(GpsMapState& state, const Dataset& ds);

// The background menu button's title in the current language.
const char* map_background_title(MapBackground background);

}  // namespace vexo
