#include "map_model/terrain_grid.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vexo {

namespace {

// Web-Mercator row of a latitude, in units of the world's height (0 north, 1 south).
double mercator_row_fraction(double lat) {
  const double phi = lat * kTerrainDegToRad;
  return (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / std::numbers::pi) / 2.0;
}

template <typename T>
std::optional<double> bilinear(const std::vector<T>& heights, std::uint64_t side, double px,
                               double py) {
  // A grid whose heights do not fill its side is not sampled rather than read past its end.
  if (side == 0 || heights.size() / side < side) return std::nullopt;
  const auto last = static_cast<double>(side - 1);
  // Written so that NaN coordinates fail too; past this the casts are in range.
  if (!(px >= 0.0 && px <= last && py >= 0.0 && py <= last)) return std::nullopt;
  const auto x0 = static_cast<std::uint64_t>(px);
  const auto y0 = static_cast<std::uint64_t>(py);
  const std::uint64_t x1 = std::min(x0 + 1, side - 1);
  const std::uint64_t y1 = std::min(y0 + 1, side - 1);
  const double fx = px - static_cast<double>(x0);
  const double fy = py - static_cast<double>(y0);
  const auto at = [&](std::uint64_t y, std::uint64_t x) {
    return static_cast<double>(heights[y * side + x]);
  };
  const double h = (1.0 - fy) * ((1.0 - fx) * at(y0, x0) + fx * at(y0, x1)) +
                   fy * ((1.0 - fx) * at(y1, x0) + fx * at(y1, x1));
  if (!std::isfinite(h)) return std::nullopt;
  return h;
}

}  // namespace

std::optional<double> sample_terrain_height(const TerrainGrid& grid, double lat, double lon) {
  if (const auto* m = std::get_if<MercatorTerrainGrid>(&grid)) {
    if (m->zoom > 40) return std::nullopt;  // no world is that wide; keeps the shift defined
    const double world = 512.0 * static_cast<double>(std::uint64_t{1} << m->zoom);
    const double px = (lon + 180.0) / 360.0 * world - static_cast<double>(m->tile_x0) * 512.0;
    const double py = mercator_row_fraction(lat) * world - static_cast<double>(m->tile_y0) * 512.0;
    return bilinear(m->heights, m->width, px, py);
  }
  const auto& l = std::get<LocalTerrainGrid>(grid);
  const double half = l.half_extent_m;
  const auto last = static_cast<double>(l.n) - 1.0;
  const double east = (lon - l.centre_lon) * kTerrainDegToRad * kTerrainEarthRadiusM *
                      std::cos(l.centre_lat * kTerrainDegToRad);
  const double north = (lat - l.centre_lat) * kTerrainDegToRad * kTerrainEarthRadiusM;
  const double col = (east + half) / (2.0 * half) * last;
  const double row = (north + half) / (2.0 * half) * last;
  return bilinear(l.heights, l.n, col, row);
}

}  // namespace vexo
