#pragma once
// The circuit miniature: the whole run's GPS trace and the car at the cursor in a small
// floating window, optionally on a transparent background.

#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "maps3d/minimap_model.h"

namespace vexo {

void show_minimap(MinimapState& state, const Dataset* session, const std::string& lat_name,
                  const std::string& lng_name, const std::vector<CarMarker>& markers,
                  const ImRect& area);

}  // namespace vexo
