#pragma once
// Web-Mercator tiling as the tile servers use it: the world is one 256-pixel tile at zoom 0,
// and each zoom level doubles it. Positions are [lon, lat] in degrees.

#include <array>
#include <cstdint>

namespace vexo::fw {

inline constexpr int kMapTileSize = 256;

// Position on the world square, both in 0..1, x eastward from 180° W, y southward from the
// top edge (about 85.05° N).
struct MercatorPoint {
  double x = 0.0;
  double y = 0.0;
};

struct TileIndex {
  int zoom = 0;
  std::int64_t x = 0;  // column
  std::int64_t y = 0;  // row
  bool operator==(const TileIndex&) const = default;
};

MercatorPoint mercator_of(const std::array<double, 2>& lon_lat);
std::array<double, 2> lon_lat_of(MercatorPoint p);

// The tile holding a position at an integer zoom (clamped to the grid).
TileIndex tile_of(const std::array<double, 2>& lon_lat, int zoom);

// World size in pixels at a (fractional) zoom: 256 · 2^zoom.
double world_pixels(double zoom);

}  // namespace vexo::fw
