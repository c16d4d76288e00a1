#pragma once
// What the map's overlay paints in one frame, built anew by the map view.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "map_model/gps_map_state.h"

namespace vexo {

struct MapOverlayCache;

struct MapOverlay {
  bool highlight = false;
  std::size_t highlight_i0 = 0;
  std::size_t highlight_i1 = 0;
  bool car_known = false;
  LonLat car_pos{0.0, 0.0};
  std::optional<double> car_heading;
  std::optional<GateConfig> gate;
  std::optional<LatLon> pending_point;
  std::optional<std::pair<std::string, std::optional<std::string>>> legend;  // name, unit
  // Borrowed from the map state for the frame.
  const std::vector<LonLat>* track_points = nullptr;
  const std::vector<MapCompareTrack>* compare_tracks = nullptr;
  const std::vector<double>* track_values = nullptr;  // null or empty: not coloured
  const std::vector<MapCarMarker>* car_markers = nullptr;
  std::span<const Seg> splits;
  const std::vector<MapCorner>* corners = nullptr;  // null: hidden
  std::optional<LatLon>* click = nullptr;           // where a placement click is reported
  double color_lo = 0.0;
  double color_hi = 1.0;
  bool placing = false;
  // Identifies the track for the overlay's caches of projected and decimated points.
  std::uint64_t track_version = 0;
  MapOverlayCache* cache = nullptr;  // the map state's; null draws without caching
};

}  // namespace vexo
