/*
 * The menu functions have empty bodies: they draw no items, raise no flags and leave the
 * background, channels and state as they were passed.
 */
#include "map_window/map_settings_menu.h"

namespace vexo {

void map_background_menu(MapBackground& background) {}
void map_settings_menu(GpsMapState& state, const Dataset& ds, MapMenuFlags& flags) {}
void position_channel_submenu(const Dataset& ds, std::string& channel, MapMenuFlags& flags) {}
void slip_channel_submenu(std::optional<std::string>& slip, const Dataset& ds) {}
void colour_channel_submenu(std::optional<std::string>& colour, MapMenuFlags& flags,
                            const Dataset& ds) {}

}  // namespace vexo
