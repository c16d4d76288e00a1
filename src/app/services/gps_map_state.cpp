#include "app/services/gps_map_state.h"

#include "data/position_source.h"

namespace vexo {

GpsMapState new_gps_map_state_auto(const Dataset& ds, std::uint32_t id_salt) {
  GpsMapState map;
  map.id = id_salt;
  auto [lat, lng] = best_position_channel_names(ds);
  map.map_lat = std::move(lat);
  map.map_lng = std::move(lng);
  return map;
}

}  // namespace vexo
