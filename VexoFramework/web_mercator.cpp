#include "VexoFramework/web_mercator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vexo::fw {

namespace {

// Beyond about 85.0511° the square of the tiles ends: atan(sinh(π)).
const double kMaxLatitude = std::atan(std::sinh(std::numbers::pi)) * 180.0 / std::numbers::pi;

// Tile grids deeper than this would not fit the column and row integers safely.
constexpr int kDeepestGrid = 30;

// The cell of a coordinate in 0..1 on a grid of n cells, 0 for what is not a number.
std::int64_t cell_of(double unit, std::int64_t n) {
  if (!std::isfinite(unit)) return 0;
  const double cell = std::floor(std::clamp(unit, 0.0, 1.0) * static_cast<double>(n));
  return std::min(static_cast<std::int64_t>(cell), n - 1);
}

}  // namespace

MercatorPoint mercator_of(const std::array<double, 2>& lon_lat) {
  const double lat = std::clamp(lon_lat[1], -kMaxLatitude, kMaxLatitude);
  const double phi = lat * std::numbers::pi / 180.0;
  return {(lon_lat[0] + 180.0) / 360.0, (1.0 - std::asinh(std::tan(phi)) / std::numbers::pi) / 2.0};
}

std::array<double, 2> lon_lat_of(MercatorPoint p) {
  const double phi = std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * p.y)));
  return {p.x * 360.0 - 180.0, phi * 180.0 / std::numbers::pi};
}

TileIndex tile_of(const std::array<double, 2>& lon_lat, int zoom) {
  const int z = std::clamp(zoom, 0, kDeepestGrid);
  const std::int64_t n = std::int64_t{1} << z;
  const MercatorPoint m = mercator_of(lon_lat);
  // Columns go round the world; rows stop at the top and bottom edges.
  return {z, cell_of(m.x - std::floor(m.x), n), cell_of(m.y, n)};
}

double world_pixels(double zoom) {
  return kMapTileSize * std::exp2(zoom);
}

}  // namespace vexo::fw
