/*
 * Answers the map's questions about a recorded track: the fix nearest the cursor, the car's
 * heading, the zoom that shows a box, and the fixes a lap covers. The time lookups are binary
 * searches, so fix times must ascend. Clicks build a gate or split line in the state over two
 * calls, with the first point waiting in its pending field; the track and view functions leave the
 * state untouched.
 */
#include "map_model/map_view_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "map_model/car_pose.h"

namespace vexo {

namespace {

// Also the index of the first time at or after t, so it equals the list's size when every time is
// earlier.
std::size_t count_below(std::span<const double> times, double t) {
  return static_cast<std::size_t>(std::lower_bound(times.begin(), times.end(), t) - times.begin());
}

// The slip angle at the cursor in radians, 0 when the channel or its sample is missing.
double slip_radians(const GpsMapState& state, const Dataset& ds, double cursor) {
  if (!state.settings.map_slip) return 0.0;
  const auto index = find_channel_exact(ds, *state.settings.map_slip);
  if (!index) return 0.0;
  const double degrees = channel_value_nearest(ds, ds.channels[*index], cursor);
  // A non-finite sample would spread into the heading, so it counts as no slip.
  return std::isfinite(degrees) ? degrees * std::numbers::pi / 180.0 : 0.0;
}

// A click of a two-click placement: the first point is kept, the second finishes the line
// (a gate or a split line, both two points `a` and `b`) and ends the placement.
template <class Line>
void place_point(bool& placing, std::optional<LatLon>& pending, std::optional<Line>& placed,
                 const LatLon& click) {
  if (!pending) {
    pending = click;
    return;
  }
  // A line placed earlier stays in use until this second click replaces it.
  placed = Line{*pending, click};
  pending.reset();
  placing = false;
}

}  // namespace

std::size_t nearest_time_index(std::span<const double> times, std::size_t count, double t) {
  count = std::min(count, times.size());
  if (count == 0) return 0;
  const std::size_t g = count_below(times.first(count), t);
  if (g == 0) return 0;
  if (g >= count) return count - 1;
  // For times 1.0 and 2.0 and t = 1.5, g is 1 and both distances are 0.5, so index 0 wins.
  return std::abs(times[g - 1] - t) <= std::abs(times[g] - t) ? g - 1 : g;
}

CarOnTrack car_on_track(const GpsMapState& state, const Dataset& ds, double cursor) {
  CarOnTrack car;
  // The shortest of the three lists bounds every index below.
  const std::size_t n =
      std::min({state.track_times.size(), state.track_points.size(), state.track_latlon.size()});
  if (n == 0) return car;
  const std::span<const double> times(state.track_times.data(), n);
  car.position = state.track_points[nearest_time_index(times, n, cursor)];
  car.known = true;
  if (!state.settings.map_car) return car;

  // Past the last fix the count is n, hence the limit. The heading runs from three fixes before to
  // three after, cut at the ends: with n = 10, c = 1 uses fixes 0 and 4, c = 9 uses 6 and 9.
  const std::size_t c = std::min(n - 1, count_below(times, cursor));
  const LatLon& from = state.track_latlon[c >= 3 ? c - 3 : 0];
  const LatLon& to = state.track_latlon[std::min(n - 1, c + 3)];
  car.heading = heading_between(from[0], from[1], to[0], to[1]);
  if (car.heading) *car.heading += slip_radians(state, ds, cursor) * map_slip_sign(state.settings);
  return car;
}

std::optional<double> fit_zoom(const std::array<double, 4>& bbox, double w, double h) {
  for (const double v : bbox) {
    if (!std::isfinite(v)) return std::nullopt;
  }
  // Fraction of the world's height from the top: 0.5 at the equator, smaller northwards.
  const auto mercator_y = [](double lat_deg) {
    const double phi = lat_deg * std::numbers::pi / 180.0;
    return (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / std::numbers::pi) / 2.0;
  };
  // The floors keep a box without width or height from dividing by zero.
  const double x_span = std::max((bbox[3] - bbox[2]) / 360.0, 1e-9);
  const double y_span = std::max(std::abs(mercator_y(bbox[0]) - mercator_y(bbox[1])), 1e-9);
  // The world is 256 · 2^zoom wide and the box may fill 85% of the view: 3.6 degrees in 1000
  // points gives log2(850 / 2.56), about 8.38.
  const double zx = std::log2(std::max(0.85 * w, 64.0) / (x_span * 256.0));
  const double zy = std::log2(std::max(0.85 * h, 64.0) / (y_span * 256.0));
  const double zoom = std::clamp(zy < zx ? zy : zx, 2.0, 18.0);
  // A non-finite area must not reach the widget's memory.
  if (!std::isfinite(zoom)) return std::nullopt;
  return zoom;
}

std::optional<std::pair<std::size_t, std::size_t>> lap_highlight(
    const std::vector<double>& track_times, const std::optional<std::pair<double, double>>& lap) {
  if (!lap || track_times.empty()) return std::nullopt;
  const auto [start, end] = *lap;
  const double first = track_times.front();
  const double last = track_times.back();
  // Half a percent of the duration: on a 600 s track, a lap within 3 s of both ends counts as the
  // whole.
  const double margin = std::max((last - first) * 0.005, 1e-9);
  if (start <= first + margin && end >= last - margin) return std::nullopt;
  // Both lap ends are inclusive: times 0, 1, 2, 3, 4 with a lap of 1 to 3 give the pair 1, 4.
  const std::size_t i0 = count_below(track_times, start);
  const auto i1 = static_cast<std::size_t>(
      std::upper_bound(track_times.begin(), track_times.end(), end) - track_times.begin());
  if (i0 + 1 >= i1) return std::nullopt;
  return std::pair{i0, i1};
}

std::pair<double, double> map_color_scale(const GpsMapState& state) {
  const bool automatic = map_color_auto(state.settings);
  const double lo = automatic ? state.color_auto_lo : map_color_lo(state.settings);
  double hi = automatic ? state.color_auto_hi : map_color_hi(state.settings);
  // Negated so that a NaN high end is replaced too; map_color_level needs hi above lo.
  if (!(hi > lo)) hi = lo + 1.0;
  return {lo, hi};
}

void apply_map_click(GpsMapState& state, const LatLon& click) {
  // The gate first: with both armed, the clicks serve it and the split line waits.
  if (state.placing_gate) {
    place_point(state.placing_gate, state.pending_gate_point, state.placed_gate, click);
  } else if (state.placing_split) {
    place_point(state.placing_split, state.pending_split_point, state.placed_split, click);
  }
}

void cancel_map_placement(GpsMapState& state) {
  if (state.placing_gate) {
    state.placing_gate = false;
    state.pending_gate_point.reset();
  }
  // Tested separately from the gate, since both placements can be armed at once.
  if (state.placing_split) {
    state.placing_split = false;
    state.pending_split_point.reset();
  }
}

}  // namespace vexo
