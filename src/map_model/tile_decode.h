#pragma once
// Tile bodies to pixels: PNG and JPEG, told apart by their first bytes (a server's file
// extension or content type is not trusted), decoded to straight-alpha RGBA.

#include <cstdint>
#include <optional>
#include <span>

#include "map_model/tile_provider.h"

namespace vexo {

// A side longer than this is no map tile; refused before any pixel buffer is made.
inline constexpr int kTileMaxSide = 1024;

// The decoded image with a fresh process-unique serial; none for anything else (garbage, a
// truncated or oversized image, another format).
std::optional<TileImage> decode_tile_image(std::span<const std::uint8_t> bytes);

}  // namespace vexo
