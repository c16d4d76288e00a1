#include "app/circuits/minimap_inputs.h"

#include "VexoFramework/palette.h"
#include "data/position_source.h"
#include "map_model/car_pose.h"
#include "session/comparison/compared_labels.h"

namespace vexo {

const Dataset* minimap_session(const LoadedSession& loaded) {
  if (loaded.session) return &*loaded.session;
  if (loaded.lap_view) return &*loaded.lap_view;
  return nullptr;
}

std::pair<std::string, std::string> minimap_channel_names(const ViewState& view,
                                                          const Dataset* session) {
  if (!session) return {"gps_lat", "gps_lng"};
  if (const std::optional<GpsMapState>& map = view.map_state) {
    return map_position_pair(*map, *session);
  }
  return best_position_channel_names(*session);
}

std::vector<CarMarker> minimap_markers(const LoadedSession& loaded, const Comparison& compare,
                                       const std::string& lat_name, const std::string& lng_name) {
  std::vector<CarMarker> out;
  if (compare.compare_mode) {
    for (const ComparedMarker& m : compared_points_at_cursor(loaded, compare, lat_name, lng_name)) {
      out.push_back({m.heading, m.lat, m.lon, m.colour});
    }
    return out;
  }
  // The cursor counts on the axis of what the views show (the joined laps while they are
  // shown), so the car is looked up there, not on the live session's own axis.
  const Dataset* shown = shown_dataset(loaded);
  if (!shown) return out;
  if (const auto pose = car_pose_at(*shown, lat_name, lng_name, std::nullopt, loaded.cursor_time)) {
    const fw::Color c = fw::current_palette().slot(fw::Slot::cursor);
    out.push_back({pose->heading, pose->lat, pose->lon, MapColor{c.r, c.g, c.b, c.a}});
  }
  return out;
}

}  // namespace vexo
