#pragma once
// The map's two menus: the tile background, and the position, car, corner and colour settings.

#include <optional>
#include <string>

#include "map_model/gps_map_state.h"

namespace vexo {

// Set by the settings menu for the title row, which rebuilds the track afterwards.
struct MapMenuFlags {
  bool positions_changed = false;
  bool picked_by_hand = false;
  bool colour_changed = false;
};

void map_background_menu(MapBackground& background);
void map_settings_menu(GpsMapState& state, const Dataset& ds, MapMenuFlags& flags);
void position_channel_submenu(const Dataset& ds, std::string& channel, MapMenuFlags& flags);
void slip_channel_submenu(std::optional<std::string>& slip, const Dataset& ds);
void colour_channel_submenu(std::optional<std::string>& colour, MapMenuFlags& flags,
                            const Dataset& ds);

}  // namespace vexo
