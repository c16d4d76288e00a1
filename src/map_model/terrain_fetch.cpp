/*
 * Gets ground heights over the network in two ways, both blocking the calling thread. The grid way
 * lays out points in metres around the centre, converts them to degrees and asks for them in
 * batches; one failed batch fails the whole call. The tile way goes through the zooms in order,
 * decodes up to four tiles into one raster and returns at the first zoom that gave at least one
 * tile. Until then it keeps the text of the latest failure, which becomes the error if no zoom
 * succeeds.
 */
#include "map_model/terrain_fetch.h"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <cmath>
#include <limits>

#include "i18n/i18n.h"
#include "map_model/terrain_rgb.h"
#include "net/https_client.h"
#include "net/query_value.h"

namespace vexo {

namespace {

constexpr std::size_t kGridBatchSize = 100;
constexpr std::chrono::milliseconds kGridBatchPause{400};
constexpr std::array<std::uint32_t, 2> kTerrainZooms = {12, 11};

std::string six_decimals(double v) {
  return fmt::format("{:.6f}", v);
}

std::string network_error(std::string_view why) {
  return fmt::format(fmt::runtime(translate("réseau : {}", "network: {}")), why);
}

// Works on the message text, so it depends on the "HTTP {}" wording that fetch_terrain_rgb
// formats; rewording that text would lose the hint about the key.
bool is_key_refusal(std::string_view error) {
  return error.find("HTTP 401") != std::string_view::npos ||
         error.find("HTTP 403") != std::string_view::npos;
}

}  // namespace

TerrainService terrain_service(std::string_view maptiler_api_base) {
  TerrainService s;
  if (!maptiler_api_base.empty()) s.maptiler_api_base = std::string(maptiler_api_base);
  return s;
}

Result<std::vector<double>> fetch_elevation_grid(const ElevationService& service, double centre_lat,
                                                 double centre_lon, double half_extent_m,
                                                 std::uint64_t n, std::stop_token stop) {
  // Two points a side at least keep the divisor side - 1 above zero. With n = 17 and a half-extent
  // of 800 m, the step is 1600 / 16 = 100 m and the 289 points go out in batches of 100, 100 and
  // 89.
  const std::uint64_t side = std::max<std::uint64_t>(n, 2);
  const double step = 2.0 * half_extent_m / static_cast<double>(side - 1);
  // Parallels shrink with the cosine of the latitude: at 60° the same metres east span twice the
  // degrees. sample_terrain_height uses the same formula in reverse, so the two must change
  // together.
  const double east_scale = kTerrainEarthRadiusM * std::cos(centre_lat * kTerrainDegToRad);
  std::vector<std::string> lats;
  std::vector<std::string> lons;
  std::vector<double> heights;
  const std::uint64_t total = side * side;
  for (std::uint64_t first = 0; first < total; first += kGridBatchSize) {
    if (first > 0 && !elevation_wait(service, kGridBatchPause, stop)) {
      return elevation_stopped_error();
    }
    lats.clear();
    lons.clear();
    for (std::uint64_t k = first; k < std::min(total, first + kGridBatchSize); ++k) {
      // Row-major order from the south-west: with a side of 17, k = 20 is row 1, column 3.
      const auto r = static_cast<double>(k / side);
      const auto c = static_cast<double>(k % side);
      lats.push_back(six_decimals(centre_lat + ((r * step - half_extent_m) / kTerrainEarthRadiusM) *
                                                   kTerrainRadToDeg));
      lons.push_back(
          six_decimals(centre_lon + ((c * step - half_extent_m) / east_scale) * kTerrainRadToDeg));
    }
    const std::string url = elevation_request_url(service, ElevationSource::OpenMeteo, lats, lons);
    auto batch = get_with_retry_after(service, url, false, stop);
    if (!batch) return std::move(batch).take_error();
    // The heights carry no coordinates, so a single missing one would shift every later point of
    // the grid.
    if (batch->size() != lats.size()) {
      return Err(translate("Réponse d'élévation incomplète.", "Incomplete elevation response."));
    }
    heights.insert(heights.end(), batch->begin(), batch->end());
  }
  return heights;
}

Result<MercatorTerrainGrid> fetch_terrain_rgb(const TerrainService& service, double lat, double lon,
                                              std::string_view key, std::stop_token stop) {
  std::string last_error = translate("aucune tuile récupérée", "no tile fetched");
  const std::string key_query = query_value(key);
  for (const std::uint32_t zoom : kTerrainZooms) {
    const auto origin = terrain_tile_origin(lat, lon, zoom);
    if (!origin) continue;
    const auto world = static_cast<std::int64_t>(std::int64_t{1} << zoom);
    MercatorTerrainGrid grid;
    grid.tile_x0 = origin->x0;
    grid.tile_y0 = origin->y0;
    grid.width = kTerrainRasterSide;
    grid.zoom = zoom;
    // Quarters whose tile fails or lies outside the world keep this NaN, which the sampler reports
    // as no height.
    grid.heights.assign(kTerrainRasterSide * kTerrainRasterSide,
                        std::numeric_limits<float>::quiet_NaN());
    std::uint64_t received = 0;
    for (std::int64_t w = 0; w < 2; ++w) {
      for (std::int64_t i = 0; i < 2; ++i) {
        const std::int64_t x = origin->x0 + i;
        const std::int64_t y = origin->y0 + w;
        // Columns do not wrap round at the 180° meridian: x = -1 or x = world is skipped.
        if (x < 0 || x >= world || y < 0 || y >= world) continue;
        HttpRequest http;
        http.url = fmt::format("{}/tiles/terrain-rgb-v2/{}/{}/{}.webp?key={}",
                               service.maptiler_api_base, zoom, x, y, key_query);
        http.user_agent = std::string(kTerrainUserAgent);
        http.max_body_bytes = kTerrainTileMaxBodyBytes;
        auto reply = https_get(http, stop);
        // Tested before the reply, so that a stop is reported as such and not as a failed request;
        // tiles already decoded are given up with it.
        if (stop.stop_requested()) return Err(network_error(translate("interrompu", "stopped")));
        if (!reply) {
          last_error = network_error(reply.error());
        } else if (!reply->success()) {
          last_error = fmt::format("Terrain-RGB : HTTP {}", reply->status);
        } else if (auto placed = decode_terrain_tile(reply->body, grid.heights,
                                                     static_cast<std::uint64_t>(w) * 512,
                                                     static_cast<std::uint64_t>(i) * 512);
                   !placed) {
          last_error = placed.error();
        } else {
          ++received;
        }
      }
    }
    // A partial raster is accepted, so the coarser zoom is tried only when none of the four tiles
    // came.
    if (received > 0) return grid;
    // The next zoom would send the same key, so a refusal ends the search here. Only the latest
    // failure is looked at.
    if (is_key_refusal(last_error)) {
      return Err(fmt::format(
          fmt::runtime(translate("{} — clé MapTiler invalide ?", "{} — invalid MapTiler key?")),
          last_error));
    }
  }
  return Err(std::move(last_error));
}

}  // namespace vexo
