/*
 * Answers the map view's queries with fixed results that do not depend on the arguments, and
 * leaves the state as it was.
 */
#include "maps3d/map_view_model.h"

namespace vexo {

// Index 0 comes back for an empty list too, so check count before indexing with it.
std::size_t nearest_time_index(const std::vector<double>& times, std::size_t count, double t) {
  return 0;
}
CarOnTrack car_on_track(const GpsMapState& state, const Dataset& ds, double cursor) { return {}; }
std::optional<double> fit_zoom(const std::array<double, 4>& bbox, double w, double h) {
  return std::nullopt;
}
std::optional<std::pair<std::size_t, std::size_t>> lap_highlight(
    const std::vector<double>& track_times, const std::optional<std::pair<double, double>>& lap) {
  return std::nullopt;
}
std::pair<double, double> map_color_scale(const GpsMapState& state) { return {0.0, 1.0}; }
void apply_map_click(GpsMapState& state, const LatLon& click) {}
void cancel_map_placement(GpsMapState& state) {}

}  // namespace vexo
