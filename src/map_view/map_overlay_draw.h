#pragma once
// The map's overlay painter: corners, compared tracks, the coloured track, labels, split
// lines, the gate, the line being placed, the cars and the colour legend.

#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "VexoFramework/map/slippy_map.h"
#include "VexoFramework/palette.h"
#include "map_model/map_overlay.h"
#include "map_model/map_overlay_model.h"

namespace vexo {

// Paints the overlay over the tiles and reports a placement click in `overlay.click`. With
// `overlay.cache` set, the session's track is decimated once per view and reused while only
// the cursor moves. `palette`: the frame's.
void map_plugin_draw(MapOverlay& overlay, ImDrawList& painter, const fw::MapResponse& response,
                     const fw::MapProjection& projection, const fw::Palette& palette);

void draw_car_silhouette(ImDrawList& painter, ImVec2 p, double heading, ImU32 colour);

// The box a corner label occupies, its rows measured at text size 11.
ImRect corner_label_rect(const ImDrawList& painter, ImVec2 label_point,
                         const std::vector<MapLabelRow>& rows);

}  // namespace vexo
