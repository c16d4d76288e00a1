/*
 * Takes the miniature's state, session and markers, and returns with the state unchanged and
 * nothing drawn.
 */
#include "map_window/minimap_window.h"

namespace vexo {

void show_minimap(MinimapState& state, const Dataset* session, const std::string& lat_name,
                  const std::string& lng_name, const std::vector<CarMarker>& markers,
                  const ImRect& area) {}

}  // namespace vexo
