/*
 * Returns a copy of the points, in the same order.
 */
#include "maps3d/minimap_model.h"

namespace vexo {

std::vector<LatLon> thin_minimap_track(const std::vector<LatLon>& points) { return points; }

}  // namespace vexo
