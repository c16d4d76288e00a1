#pragma once
// The circuit miniature as the application keeps it between frames and sessions, and its
// rules that need no drawing: the thinned track, the projection, the default rectangle and
// the corner it keeps its distance from.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "maps3d/gps_map_state.h"

namespace vexo {

// Rectangles as corners: [min x, min y, max x, max y], interface points.
using CornerRect = std::array<float, 4>;

// Where the miniature opens when a layout gives it no rectangle.
inline constexpr CornerRect kMinimapDefaultRect{0.0f, 0.0f, 220.0f, 160.0f};
inline constexpr std::size_t kMinimapMaxPoints = 2000;

struct MinimapTrackKey {
  std::string source;
  std::size_t sample_count = 0;
  std::string lat_name;
  std::string lng_name;
  bool operator==(const MinimapTrackKey&) const = default;
};

struct MinimapState {
  std::vector<LatLon> track;
  std::optional<MinimapTrackKey> track_key;
  std::optional<std::chrono::steady_clock::time_point> reveal_time;
  std::optional<CornerRect> last_rect;
  std::optional<CornerRect> pending_rect;
  std::optional<std::array<float, 2>> corner_offset;
  std::uint32_t generation = 0;
  bool open = false;
  bool transparent = false;
  bool frame_revealed = false;
};

// One car on the miniature.
struct CarMarker {
  std::optional<double> heading;  // radians, 0 north, clockwise
  double lat = 0.0;
  double lon = 0.0;
  MapColor color;
};

// At most 2,000 points: indices trunc(k · n / 1999) for k < 1999, then the last point.
std::vector<LatLon> thin_minimap_track(const std::vector<LatLon>& points);

}  // namespace vexo
