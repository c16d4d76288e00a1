/*
 * Builds the map state for a dataset and a pair of position channels. The automatic form asks for
 * the best channel pair first and then goes through new_gps_map_state, so both ways end in the
 * same refresh.
 */
#include "maps3d/gps_map_state.h"

#include "data/position_source.h"
#include "maps3d/tile_provider.h"

namespace vexo {

GpsMapState new_gps_map_state(const Dataset& ds, std::uint64_t id_salt, std::string lat,
                              std::string lng) {
  GpsMapState map;
  map.id_salt = id_salt;
  map.map_lat = std::move(lat);
  map.map_lng = std::move(lng);
  // Comes after the names are set, so the refresh receives a filled state.
  refresh_map_track(map, ds);
  return map;
}

GpsMapState new_gps_map_state_auto(const Dataset& ds, std::uint64_t id_salt) {
  auto [lat, lng] = best_position_channel_names(ds);
  return new_gps_map_state(ds, id_salt, std::move(lat), std::move(lng));
}

void set_map_position_channels(GpsMapState& state, const Dataset& ds) {}

// The number goes up on each call, even for unchanged data, so a holder of an older one can tell
// that a refresh took place.
void refresh_map_track(GpsMapState& state, const Dataset& ds) { ++state.track_version; }

MapTrack build_map_track(const Dataset& ds, const std::string& lat_name,
                         const std::string& lng_name,
                         const std::optional<std::string>& color_name) {
  return {};
}

std::vector<double> channel_values_at_times(const Dataset& ds, const std::vector<double>& time,
                                            std::size_t channel) {
  return {};
}

}  // namespace vexo
