#pragma once
// Terrain-RGB height tiles: which four tiles hold the area around a point, a pixel's height,
// and a tile body decoded into its quarter of the 1024-pixel raster. No network here.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/result.h"

namespace vexo {

inline constexpr std::uint64_t kTerrainTileSide = 512;
inline constexpr std::uint64_t kTerrainRasterSide = 2 * kTerrainTileSide;

// The north-west tile of the 2 × 2 tiles around the tile corner nearest to the point, at
// `zoom`; none for non-finite coordinates. The tiles may lie outside the world.
struct TerrainTileOrigin {
  std::int64_t x0 = 0;
  std::int64_t y0 = 0;
};
std::optional<TerrainTileOrigin> terrain_tile_origin(double lat, double lon, std::uint32_t zoom);

// The height of a terrain-RGB pixel, in metres, computed in 32-bit floating point.
float terrain_rgb_height(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// Decodes a tile body (WebP, or PNG, told apart by their first bytes) and writes its heights
// into the raster of side `kTerrainRasterSide` with the tile's top-left pixel at (`row`,
// `col`). A tile other than 512 × 512 is refused from its header, before any pixel is
// decoded. The error texts are the user's, in the current language.
Result<void> decode_terrain_tile(std::span<const std::uint8_t> body, std::vector<float>& raster,
                                 std::uint64_t row, std::uint64_t col);

}  // namespace vexo
