#pragma once
// The vector ground texture: the MapTiler Cloud vector tiles under a square of map tiles,
// fetched one after the other and painted into one RGBA texture. Blocking: it runs on the
// caller's worker thread and shares nothing.

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vexo {

// MapTiler Cloud's address when the preferences name none.
inline constexpr std::string_view kMapTilerApiBase = "https://api.maptiler.com";

struct VectorGroundArea {
  std::int64_t x0 = 0;  // top-left tile (Web-Mercator column and row) at `zoom`
  std::int64_t y0 = 0;
  std::uint32_t zoom = 0;
  int tiles_per_side = 3;
  int tile_px = 256;
  double metres_per_pixel = 1.0;  // ground length of one texture pixel
};

// The texture's side is at most this: a larger request is refused before any allocation.
inline constexpr int kVectorGroundMaxSide = 4096;

// The address of one vector tile: the key trimmed and percent-encoded (a real key, letters
// and digits, is unchanged). The address carries the key: it goes to the HTTP client only,
// never to a text, a file name or a log.
std::string vector_tile_address(std::string_view api_base, std::uint32_t zoom, std::int64_t x,
                                std::int64_t y, std::string_view key);

// The N × N × 4 bytes (N = tiles_per_side × tile_px) of the texture, rows from the north
// down, red, green, blue, alpha; or a text in the current language: a missing or refused
// key ends the call at once, other per-tile failures only when no tile decoded. Tiles are
// decoded at min(zoom, 14). A stop request ends it with the client's text.
Result<std::vector<std::uint8_t>> render_vector_ground(const VectorGroundArea& area,
                                                       std::string_view key,
                                                       std::string_view api_base,
                                                       std::stop_token stop = {});

}  // namespace vexo
