#pragma once
// The ground heights of the area around the car, as the 3D view keeps them: a small local
// grid of heights asked of Open-Meteo, or a raster of terrain-RGB tiles in Web-Mercator
// pixels, and the bilinear sampler the view calls for every point it draws.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace vexo {

// n × n heights in metres, row-major: row 0 the south edge, column 0 the west edge; rows
// and columns span −half … +half metres around the centre.
struct LocalTerrainGrid {
  std::vector<double> heights;
  double centre_lat = 0.0;
  double centre_lon = 0.0;
  double half_extent_m = 0.0;
  std::uint64_t n = 0;  // at least 2
};

// width × width heights in metres, row-major: row 0 the north edge, column 0 the west edge;
// NaN where no tile came.
struct MercatorTerrainGrid {
  std::vector<float> heights;
  std::int64_t tile_x0 = 0;  // tile column of the west edge at `zoom`
  std::int64_t tile_y0 = 0;  // tile row of the north edge at `zoom`
  std::uint64_t width = 0;
  std::uint32_t zoom = 0;
};

using TerrainGrid = std::variant<LocalTerrainGrid, MercatorTerrainGrid>;

inline constexpr double kTerrainEarthRadiusM = 6378137.0;
inline constexpr double kTerrainDegToRad = 0.017453292519943295;
inline constexpr double kTerrainRadToDeg = 57.29577951308232;

// The bilinear height at the point; none outside the grid, for non-finite coordinates and
// where a corner has no height. Allocates nothing.
std::optional<double> sample_terrain_height(const TerrainGrid& grid, double lat, double lon);

}  // namespace vexo
