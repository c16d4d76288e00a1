#pragma once
// The circuit miniature: the whole run's GPS trace and the car at the cursor in a small
// floating window, optionally on a transparent background.

#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "map_model/minimap_model.h"

namespace vexo {

// Nothing unless `state.open`. `session` may be null: the last track built stays. `area` is
// the central area the window lives in.
void show_minimap(MinimapState& state, const Dataset* session, const std::string& lat_name,
                  const std::string& lng_name, const std::vector<CarMarker>& markers,
                  const ImRect& area);

// The same on a given clock reading (the revealed frame's timer counts from it).
void show_minimap(MinimapState& state, const Dataset* session, const std::string& lat_name,
                  const std::string& lng_name, const std::vector<CarMarker>& markers,
                  const ImRect& area, MinimapClock::time_point now);

}  // namespace vexo
