/*
 * Finds the 2 × 2 block of tiles around a point and turns tile bodies into metres in a shared
 * raster. decode_terrain_tile checks that the tile fits, then picks a decoder by the first bytes;
 * both ways end in store_heights, which converts pixel by pixel. The raster is written only once a
 * tile's pixels have all decoded, so a failed tile leaves its quarter as the caller filled it.
 */
#include "map_model/terrain_rgb.h"

#include <fmt/format.h>
#include <webp/decode.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "i18n/i18n.h"
#include "map_model/terrain_grid.h"
#include "map_model/tile_decode.h"

namespace vexo {

namespace {

Error unreadable_tile(std::string_view why) {
  return Err(
      fmt::format(fmt::runtime(translate("tuile illisible : {}", "unreadable tile: {}")), why));
}

Error unexpected_size(int width) {
  return Err(fmt::format("taille de tuile inattendue : {}px", width));
}

// RIFF also holds other formats, so the name at byte 8 is needed too; bytes 4 to 7 are a length
// and are not compared.
bool is_webp(std::span<const std::uint8_t> body) {
  return body.size() >= 12 && std::memcmp(body.data(), "RIFF", 4) == 0 &&
         std::memcmp(body.data() + 8, "WEBP", 4) == 0;
}

// Tile coordinates far outside any world are clamped before the cast, which would be
// undefined past the integer's range; they stay outside the world and are skipped.
std::int64_t clamped_tile_index(double v) {
  // Far beyond the widest world accepted, 2^40 or about 1.1e12 tiles, yet well within 64 bits.
  constexpr double kFar = 1e15;
  return static_cast<std::int64_t>(std::clamp(v, -kFar, kFar));
}

// Pixels of 3 (RGB) or 4 (RGBA) bytes, `side` × `side`.
void store_heights(const std::uint8_t* pixels, std::size_t stride, std::size_t bytes_per_pixel,
                   std::vector<float>& raster, std::uint64_t row, std::uint64_t col) {
  for (std::uint64_t j = 0; j < kTerrainTileSide; ++j) {
    const std::uint8_t* p = pixels + j * stride;
    float* out = raster.data() + (row + j) * kTerrainRasterSide + col;
    for (std::uint64_t l = 0; l < kTerrainTileSide; ++l, p += bytes_per_pixel) {
      out[l] = terrain_rgb_height(p[0], p[1], p[2]);
    }
  }
}

Result<void> decode_webp(std::span<const std::uint8_t> body, std::vector<float>& raster,
                         std::uint64_t row, std::uint64_t col) {
  int width = 0;
  int height = 0;
  if (!WebPGetInfo(body.data(), body.size(), &width, &height)) {
    return unreadable_tile(translate("en-tête WebP invalide", "invalid WebP header"));
  }
  // The buffer and stride below are fixed for 512 pixels, so this has to come before the decoding.
  if (width != static_cast<int>(kTerrainTileSide) || height != static_cast<int>(kTerrainTileSide)) {
    return unexpected_size(width);
  }
  constexpr std::size_t kStride = kTerrainTileSide * 3;
  std::vector<std::uint8_t> rgb(kStride * kTerrainTileSide);
  if (!WebPDecodeRGBInto(body.data(), body.size(), rgb.data(), rgb.size(), kStride)) {
    return unreadable_tile(translate("données WebP invalides", "invalid WebP data"));
  }
  store_heights(rgb.data(), kStride, 3, raster, row, col);
  return Ok();
}

}  // namespace

std::optional<TerrainTileOrigin> terrain_tile_origin(double lat, double lon, std::uint32_t zoom) {
  if (!std::isfinite(lat) || !std::isfinite(lon) || zoom > 40) return std::nullopt;
  const double n = static_cast<double>(std::uint64_t{1} << zoom);
  const double phi = lat * kTerrainDegToRad;
  // A tile position of 100.3 rounds to corner 100 and gives columns 99 and 100; 100.7 rounds to
  // 101 and gives 100 and 101. The point thus stays at least half a tile from the raster's edges.
  const double tx = (lon + 180.0) / 360.0 * n;
  const double ty =
      (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / std::numbers::pi) / 2.0 * n;
  // Towards the south pole the tangent and the secant can cancel to zero, whose logarithm is
  // infinite.
  if (!std::isfinite(tx) || !std::isfinite(ty)) return std::nullopt;
  // std::round takes halves away from zero.
  return TerrainTileOrigin{clamped_tile_index(std::round(tx)) - 1,
                           clamped_tile_index(std::round(ty)) - 1};
}

float terrain_rgb_height(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // The bytes form a 24-bit count of tenths of a metre above -10000 m, which a float holds
  // exactly: (1, 134, 160) is 100000, so 0 m.
  const auto code = static_cast<float>((std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b);
  return code * 0.1f - 10000.0f;
}

Result<void> decode_terrain_tile(std::span<const std::uint8_t> body, std::vector<float>& raster,
                                 std::uint64_t row, std::uint64_t col) {
  // store_heights writes without bounds checks and relies on this test.
  if (raster.size() != kTerrainRasterSide * kTerrainRasterSide ||
      row + kTerrainTileSide > kTerrainRasterSide || col + kTerrainTileSide > kTerrainRasterSide) {
    return unreadable_tile("raster");
  }
  if (is_webp(body)) return decode_webp(body, raster, row, col);
  // The service sends WebP; a PNG tile of the older terrain-RGB sets is read too. Its decoder
  // refuses sides over 1024 from the header.
  const std::optional<TileImage> image = decode_tile_image(body);
  if (!image) {
    return unreadable_tile(translate("format d'image inconnu", "unknown image format"));
  }
  constexpr int kSide = static_cast<int>(kTerrainTileSide);
  if (image->width != kSide || image->height != kSide) {
    return unexpected_size(image->width);
  }
  // Four bytes a pixel here; the alpha is stepped over.
  store_heights(image->rgba.data(), kTerrainTileSide * 4, 4, raster, row, col);
  return Ok();
}

}  // namespace vexo
