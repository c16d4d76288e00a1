#pragma once
// The two ways the 3D view's relief worker gets the ground heights around the car: a 17 × 17
// grid asked of Open-Meteo, or, with a MapTiler key, four terrain-RGB tiles (zoom 12, else
// 11). Blocking, for a worker thread; every wait and request ends early on the stop.

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "map_model/elevation_service.h"
#include "map_model/terrain_grid.h"

namespace vexo {

// Scheme and host of the MapTiler Cloud API: the default of the preferences'
// "maptiler_api_base".
inline constexpr std::string_view kMapTilerDefaultApiBase = "https://api.maptiler.com";
inline constexpr std::string_view kTerrainUserAgent = "Vexo3D-Viewer/1.0 (3D view)";
// A 512-pixel lossless WebP of heights is well under a megabyte.
inline constexpr std::size_t kTerrainTileMaxBodyBytes = std::size_t{4} << 20;

struct TerrainService {
  std::string maptiler_api_base = std::string(kMapTilerDefaultApiBase);
};

// The service at the given address (the default when empty).
TerrainService terrain_service(std::string_view maptiler_api_base);

// The heights of the max(n, 2)² points of the local grid around the centre, row by row from
// the south-west, asked in batches of 100 with a pause of 0.4 s before every batch but the
// first. The caller builds the `LocalTerrainGrid` with the same centre, half-extent and side.
Result<std::vector<double>> fetch_elevation_grid(const ElevationService& service, double centre_lat,
                                                 double centre_lon, double half_extent_m,
                                                 std::uint64_t n, std::stop_token stop = {});

// The 1024-pixel raster of the four tiles around the point, at zoom 12 or else 11. The key,
// already without surrounding white space, goes percent-encoded into the query; it never
// appears in an error text.
Result<MercatorTerrainGrid> fetch_terrain_rgb(const TerrainService& service, double lat, double lon,
                                              std::string_view key, std::stop_token stop = {});

}  // namespace vexo
