#pragma once
// The map view's rules that need no drawing: where the car stands at the cursor, how the view
// fits the track, which fixes the selected lap highlights, and what two clicks place.

#include <cstddef>
#include <optional>
#include <span>
#include <utility>

#include "map_model/gps_map_state.h"

namespace vexo {

struct CarOnTrack {
  LonLat position{0.0, 0.0};
  bool known = false;             // the track has at least one fix
  std::optional<double> heading;  // radians clockwise from north, slip included
};

// The fix nearest in time (ties to the earlier one); the times ascend. n − 1 past the end,
// 0 before the start; meaningless for an empty list.
std::size_t nearest_time_index(std::span<const double> times, std::size_t count, double t);

// The car at the cursor from the state's track, its heading (when `map_car`) and its slip.
CarOnTrack car_on_track(const GpsMapState& state, const Dataset& ds, double cursor);

// The zoom that fits the box into w × h points (clamped to 2..18, not rounded); none when the
// box is not finite.
std::optional<double> fit_zoom(const std::array<double, 4>& bbox, double w, double h);

// Fixes i0 .. i1 − 1 of the selected lap, none when the lap covers the whole track or fewer
// than two fixes fall inside it.
std::optional<std::pair<std::size_t, std::size_t>> lap_highlight(
    const std::vector<double>& track_times, const std::optional<std::pair<double, double>>& lap);

// The colour scale handed to the overlay: the automatic or the user's pair, with a high end
// above the low end.
std::pair<double, double> map_color_scale(const GpsMapState& state);

// A placement click at [lat, lon]: the first point, or the finished gate or split line.
void apply_map_click(GpsMapState& state, const LatLon& click);

// Escape pressed during a placement: the placement ends and its first point is forgotten.
void cancel_map_placement(GpsMapState& state);

}  // namespace vexo
