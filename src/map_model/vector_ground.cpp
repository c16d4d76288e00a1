/*
 * Builds the ground texture in two stages: tiles are gathered over the network, then handed
 * together to the painter. The area becomes a range of columns and rows at the fetch zoom, and its
 * tiles are fetched and decoded one by one. A tile that fails leaves its text in last_error and
 * the loop goes on, so a partly covered area still gives a picture. The shift between the two
 * zooms is worked out once and serves both the fetch range and the painting.
 */
#include "map_model/vector_ground.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "base/unicode.h"
#include "i18n/i18n.h"
#include "map_model/vectile.h"
#include "map_model/vector_ground_paint.h"
#include "net/https_client.h"
#include "net/query_value.h"

namespace vexo {
namespace {

constexpr std::uint32_t kMaxVectorZoom = 14;

// An arithmetic shift that rounds towards minus infinity for any shift count.
std::int64_t shift_down(std::int64_t v, std::uint32_t shift) {
  // The area's zoom has no upper bound here, so the shift can pass 63, where >> on 64 bits is
  // undefined; only the sign is left by then. Below that, shift_down(-1, 2) stays -1 where a
  // division by 4 would give 0.
  if (shift >= 63) return v < 0 ? -1 : 0;
  return v >> shift;
}

// The last tile of a side, saturating instead of overflowing.
std::int64_t side_end(std::int64_t first, int count) {
  const std::int64_t span = count - 1;
  if (first > std::numeric_limits<std::int64_t>::max() - span) {
    return std::numeric_limits<std::int64_t>::max();
  }
  return first + span;
}

}  // namespace

std::string vector_tile_address(std::string_view api_base, std::uint32_t zoom, std::int64_t x,
                                std::int64_t y, std::string_view key) {
  return fmt::format("{}/tiles/v3/{}/{}/{}.pbf?key={}", api_base, zoom, x, y,
                     query_value(unicode::trim(key)));
}

Result<std::vector<std::uint8_t>> render_vector_ground(const VectorGroundArea& area,
                                                       std::string_view key,
                                                       std::string_view api_base,
                                                       std::stop_token stop) {
  if (unicode::trim(key).empty()) {
    return Err(translate("clé MapTiler requise (bouton 🔑 de la Vue 3D)",
                         "MapTiler key required (3D view's 🔑 button)"));
  }
  // Widened before the product, which could overflow an int. Three tiles of 256 pixels make a side
  // of 768.
  if (area.tiles_per_side < 1 || area.tile_px < 1 ||
      static_cast<std::int64_t>(area.tiles_per_side) * area.tile_px > kVectorGroundMaxSide) {
    return Err(translate("zone de sol invalide", "invalid ground area"));
  }
  // An area at zoom 16 is fetched at 14 with a shift of 2: its columns 9 to 11 all fall in column
  // 2 there, so one fetch covers them.
  const std::uint32_t zt = std::min(area.zoom, kMaxVectorZoom);
  const std::uint32_t shift = area.zoom - zt;
  const std::int64_t tiles_at_zt = std::int64_t{1} << zt;
  const std::int64_t col0 = shift_down(area.x0, shift);
  const std::int64_t col1 = shift_down(side_end(area.x0, area.tiles_per_side), shift);
  const std::int64_t row0 = shift_down(area.y0, shift);
  const std::int64_t row1 = shift_down(side_end(area.y0, area.tiles_per_side), shift);

  std::vector<VectorTile> tiles;
  std::string last_error;
  for (std::int64_t ty = row0; ty <= row1; ++ty) {
    for (std::int64_t tx = col0; tx <= col1; ++tx) {
      // Columns and rows outside the world's square are passed over, not wrapped round to the
      // other edge.
      if (tx < 0 || ty < 0 || tx >= tiles_at_zt || ty >= tiles_at_zt) continue;
      HttpRequest request;
      request.url = vector_tile_address(api_base, zt, tx, ty, key);
      request.user_agent = "Vexo3D-Viewer/1.0 (3D view)";
      request.max_body_bytes = kMaxVectorTileBytes;
      Result<HttpReply> reply = https_get(request, stop);
      if (!reply) {
        // A stopped call has nothing left to do: its owner is going away.
        if (stop.stop_requested()) return std::move(reply).take_error();
        last_error =
            fmt::format(fmt::runtime(translate("réseau : {}", "network: {}")), reply.error());
        continue;
      }
      // The same key goes with each request, so one refusal settles the matter, even when earlier
      // tiles were decoded.
      if (reply->status == 401 || reply->status == 403) {
        return Err(fmt::format(fmt::runtime(translate("HTTP {} — clé MapTiler invalide ?",
                                                      "HTTP {} — invalid MapTiler key?")),
                               reply->status));
      }
      if (!reply->success()) {
        last_error = fmt::format("tuile vectorielle : HTTP {}", reply->status);
        continue;
      }
      const std::vector<std::uint8_t>& body = reply->body;
      // The two bytes that open a gzip stream: caught here so that the text names the cause
      // instead of a decoding error.
      if (body.size() >= 2 && body[0] == 0x1F && body[1] == 0x8B) {
        last_error =
            translate("décodage MVT : tuile compressée (gzip) non décodée par le transport",
                      "MVT decoding: gzip-compressed tile not decoded by the transport");
        continue;
      }
      Result<VectorTile> tile = decode_vector_tile(tx, ty, body);
      if (!tile) {
        last_error = fmt::format(fmt::runtime(translate("décodage MVT : {}", "MVT decoding: {}")),
                                 tile.error());
        continue;
      }
      tiles.push_back(std::move(tile).value());
    }
  }
  if (tiles.empty()) {
    // No error text and no tile means that the whole range lay outside the world and nothing was
    // requested.
    if (last_error.empty()) return Err(translate("aucune tuile vectorielle", "no vector tile"));
    return Err(std::move(last_error));
  }
  const auto side =
      static_cast<std::uint64_t>(area.tiles_per_side) * static_cast<std::uint64_t>(area.tile_px);
  GroundCanvas canvas = make_ground_canvas(side);
  paint_vector_tiles(canvas, tiles,
                     GroundPlacement{area.x0, area.y0, shift, static_cast<double>(area.tile_px),
                                     area.metres_per_pixel});
  // A member is not moved out by a plain return, which would copy the whole texture.
  return std::move(canvas.pixels);
}

}  // namespace vexo
