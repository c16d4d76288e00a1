/*
 * Builds the state of a GPS map from a session's channels and derives its colour range. The
 * automatic form only picks the position pair, then goes through the general one, which ends in
 * `refresh_map_track`. The range is stored, so a change of colour channel needs another refresh.
 */
#include "app/services/gps_map_state.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/position_source.h"

namespace vexo {

GpsMapState new_gps_map_state_auto(const Dataset& ds, std::uint32_t id_salt) {
  auto [lat, lng] = best_position_channel_names(ds);
  return new_gps_map_state(ds, id_salt, std::move(lat), std::move(lng));
}

GpsMapState new_gps_map_state(const Dataset& ds, std::uint32_t id, std::string lat,
                              std::string lng) {
  GpsMapState map;
  map.id = id;
  map.map_lat = std::move(lat);
  map.map_lng = std::move(lng);
  if (find_channel_exact(ds, "fus_slip")) {
    map.map_slip = "fus_slip";
    map.map_slip_sign = -1.0;
  } else if (find_channel_exact(ds, "fused_beta")) {
    map.map_slip = "fused_beta";
    map.map_slip_sign = 1.0;
  }
  refresh_map_track(map, ds);
  return map;
}

void refresh_map_track(GpsMapState& map, const Dataset& ds) {
  // Reversed infinities let the first finite value set both ends, and stay reversed when there is
  // none.
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  if (map.map_color) {
    if (const auto index = find_channel_exact(ds, *map.map_color)) {
      const Channel& ch = ds.channels[*index];
      for (const double raw : ch.values) {
        const double v = shown_value(ch, raw);
        if (!std::isfinite(v)) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    }
  }
  // A scale needs two distinct ends; a flat or empty channel gets the unit range.
  if (!(lo < hi)) {
    lo = 0.0;
    hi = 1.0;
  }
  map.color_range = {lo, hi};
  // A scale set by hand keeps its ends; `color_range` is updated either way.
  if (map.map_color_auto) {
    map.map_color_lo = lo;
    map.map_color_hi = hi;
  }
}

}  // namespace vexo
