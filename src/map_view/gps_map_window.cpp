/*
 * Builds the window's name; ImGui takes its identity from ### onwards.
 */
#include "map_view/gps_map_window.h"

#include <fmt/format.h>

namespace vexo {

std::string gps_map_window_name(const GpsMapState& state) {
  return fmt::format("Carte GPS###gps_map_window{}", state.id_salt);
}

}  // namespace vexo
