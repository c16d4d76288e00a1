/*
 * Shows no window: whatever the input, the result is an empty optional.
 */
#include "map_window/gps_map_window.h"

namespace vexo {

std::optional<ImRect> show_gps_map_window(GpsMapState& state, const ImRect& central_area,
                                          const Dataset& ds, double cursor) {
  return std::nullopt;
}

}  // namespace vexo
