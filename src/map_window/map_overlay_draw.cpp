/*
 * Both painters have empty bodies, so the draw list and overlay stay untouched.
 */
#include "map_window/map_overlay_draw.h"

namespace vexo {

void map_plugin_draw(MapOverlay& overlay, ImDrawList& painter, const fw::MapResponse& response,
                     const fw::MapProjection& projection) {}

void draw_car_silhouette(ImDrawList& painter, ImVec2 p, double heading, ImU32 colour) {}

}  // namespace vexo
