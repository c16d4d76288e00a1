// A height tile body (WebP or PNG, told apart by their first bytes) into its quarter of the
// raster, and the map tile image decoder (PNG or JPEG) on the same bytes. A decoded image
// must be within the tile side limit and hold exactly its pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "map_model/terrain_rgb.h"
#include "map_model/tile_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  // Made once: the raster is 4 MB, and its contents do not matter here.
  static std::vector<float> raster(vexo::kTerrainRasterSide * vexo::kTerrainRasterSide);
  (void)vexo::decode_terrain_tile(bytes, raster, vexo::kTerrainTileSide, 0);
  if (const auto image = vexo::decode_tile_image(bytes)) {
    if (image->width <= 0 || image->height <= 0 || image->width > vexo::kTileMaxSide ||
        image->height > vexo::kTileMaxSide ||
        image->rgba.size() != std::size_t(image->width) * std::size_t(image->height) * 4) {
      std::abort();
    }
  }
  return 0;
}
