/*
 * Puts the circuit miniature on screen for one frame while its open flag is set. minimap_step
 * picks a dataset, derives one pair of position channel names, looks the cars up under those same
 * names and hands everything to show_minimap, so the track and the cars are read from the same
 * channels.
 */
#include "app/circuits/minimap_step.h"

#include "VexoFramework/palette.h"
#include "data/position_source.h"
#include "map_window/minimap_window.h"
#include "maps3d/car_pose.h"
#include "session/comparison/compared_labels.h"

namespace vexo {

// The pointer aims into the state's own optionals, so it must not be kept across a change of
// session or joined laps.
const Dataset* minimap_session(const AppState& state) {
  if (state.loaded.session) return &*state.loaded.session;
  if (state.loaded.lap_view) return &*state.loaded.lap_view;
  return nullptr;
}

// The map's names count only when both are set: with a latitude but no longitude, the pair comes
// from the session instead. A null session is accepted and still yields a pair.
std::pair<std::string, std::string> minimap_channel_names(const AppState& state,
                                                          const Dataset* session) {
  const std::optional<GpsMapState>& map = state.view.map_state;
  if (map && !map->map_lat.empty() && !map->map_lng.empty()) return {map->map_lat, map->map_lng};
  if (session) return best_position_channel_names(*session);
  return {"gps_lat", "gps_lng"};
}

std::vector<CarMarker> minimap_markers(const AppState& state, const std::string& lat_name,
                                       const std::string& lng_name) {
  std::vector<CarMarker> out;
  if (state.compare.compare_mode) {
    for (const ComparedMarker& m : compared_points_at_cursor(state, lat_name, lng_name)) {
      out.push_back({m.heading, m.lat, m.lon, m.colour});
    }
    return out;
  }
  // The cursor counts on the axis of what the views show (the joined laps while they are
  // shown), so the car is looked up there, not on the live session's own axis.
  const Dataset* shown = shown_dataset(state.loaded);
  if (!shown) return out;
  if (const auto pose =
          car_pose_at(*shown, lat_name, lng_name, std::nullopt, state.loaded.cursor_time)) {
    const fw::Color c = fw::current_palette().slot(fw::Slot::cursor);
    out.push_back({pose->heading, pose->lat, pose->lon, MapColor{c.r, c.g, c.b, c.a}});
  }
  return out;
}

void minimap_step(AppState& state, const ImRect& central_area) {
  MinimapState& minimap = state.analysis.minimap;
  if (!minimap.open) return;
  const Dataset* session = minimap_session(state);
  const auto [lat, lng] = minimap_channel_names(state, session);
  show_minimap(minimap, session, lat, lng, minimap_markers(state, lat, lng), central_area);
}

}  // namespace vexo
