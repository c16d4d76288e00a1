#pragma once
// The map's overlay painter: corners, compared tracks, the coloured track, labels, split
// lines, the gate, the line being placed, the cars and the colour legend.

#include <imgui.h>

#include <string>
#include <vector>

#include "VexoFramework/map/slippy_map.h"
#include "maps3d/map_overlay.h"

namespace vexo {

void map_plugin_draw(MapOverlay& overlay, ImDrawList& painter, const fw::MapResponse& response,
                     const fw::MapProjection& projection);

void draw_car_silhouette(ImDrawList& painter, ImVec2 p, double heading, ImU32 colour);

}  // namespace vexo
