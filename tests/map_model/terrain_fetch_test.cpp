// The terrain fetches against local stand-ins: terrain-RGB tiles encoded here with libwebp's
// lossless encoder from a known height code, served from a folder (terrain_tile_server.py),
// and the Open-Meteo grid from the elevation stand-in's plane.
#include "map_model/terrain_fetch.h"

#include <gtest/gtest.h>
#include <webp/encode.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "elevation_test_server.h"
#include "i18n/i18n.h"
#include "map_model/terrain_rgb.h"
#include "net/local_http_server.h"
#include "net/query_value.h"
#include "testing/scoped_lang.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

using testing::LocalHttpServer;

// The height code of the world pixel (X, Y) at a zoom: distinct per tile and pixel.
std::uint32_t height_code(std::uint32_t zoom, std::int64_t x, std::int64_t y) {
  // Neighbouring pixels differ by 3 units eastward and 7 southward, so a shifted or transposed
  // raster shows up. The sum stays far below 24 bits: at zoom 12 it is at most 100000 + 12000 +
  // 4095 · 10 = 152950.
  return static_cast<std::uint32_t>(100000 + zoom * 1000 + (x % 4096) * 3 + (y % 4096) * 7);
}
float code_height(std::uint32_t code) {
  // The casts keep the low eight bits of each shift, red being the highest byte. Expected heights
  // go through terrain_rgb_height itself, so tests can compare whole rasters with exact equality.
  return terrain_rgb_height(static_cast<std::uint8_t>(code >> 16),
                            static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code));
}

// The world pixel origin is always tx · 512, ty · 512, whatever the side: a side other than 512
// gives a tile that decodes well but has the wrong size.
std::vector<std::uint8_t> webp_tile(std::uint32_t zoom, std::int64_t tx, std::int64_t ty,
                                    int side = 512) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(side) * side * 3);
  for (int j = 0; j < side; ++j) {
    for (int l = 0; l < side; ++l) {
      const std::uint32_t code = height_code(zoom, tx * 512 + l, ty * 512 + j);
      std::uint8_t* p = &rgb[(static_cast<std::size_t>(j) * side + l) * 3];
      p[0] = static_cast<std::uint8_t>(code >> 16);
      p[1] = static_cast<std::uint8_t>(code >> 8);
      p[2] = static_cast<std::uint8_t>(code);
    }
  }
  std::uint8_t* out = nullptr;
  // The encoding must be lossless: one unit of blue is 0.1 m, but one unit of red is 6553.6 m. The
  // encoder allocates the output, so it is copied into the vector and then released with WebPFree.
  const std::size_t size = WebPEncodeLosslessRGB(rgb.data(), side, side, side * 3, &out);
  std::vector<std::uint8_t> bytes(out, out + size);
  WebPFree(out);
  return bytes;
}

// The point at a fraction (fx, fy) of the world's tiles at a zoom.
struct LatLon {
  double lat;
  double lon;
};
LatLon world_point(double tx, double ty, std::uint32_t zoom) {
  // Inverse Web Mercator, in degrees, with ty counted southward from the top edge. For (0.5, 0.5)
  // at zoom 1, n is 2: the longitude is 0.25 · 360 − 180 = −90 and the latitude atan(sinh(π/2)),
  // about 66.5.
  const double n = std::ldexp(1.0, static_cast<int>(zoom));
  return {std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * ty / n))) * kTerrainRadToDeg,
          tx / n * 360.0 - 180.0};
}

// One folder and one server are shared by the whole suite. Each SetUp opens a new numbered
// subfolder, which is also part of the service's address, so the tiles and the request log of one
// set never mix with another's. Tests call SetUp again by hand when they need a fresh set midway.
class TerrainTiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempDir("vexo_terrain_tiles");
    server_ = new LocalHttpServer(VEXO_SOURCE_DIR "/tests/map_model/terrain_tile_server.py",
                                  {folder_->path().string()});
  }
  static void TearDownTestSuite() {
    // The server goes first, as it serves from the folder that is deleted next.
    delete server_;
    delete folder_;
  }
  void SetUp() override {
    ASSERT_TRUE(server_->running());
    // The counter is static and never reset, so names stay unique across tests as well as within
    // one.
    set_ = "s" + std::to_string(++sets_);
    std::filesystem::create_directories(*folder_ / set_);
  }
  void put(std::uint32_t z, std::int64_t x, std::int64_t y, const std::vector<std::uint8_t>& b) {
    // The temporary stream closes at the end of the statement, so the tile is fully written before
    // a fetch can ask for it.
    std::ofstream(
        *folder_ / set_ /
            (std::to_string(z) + "_" + std::to_string(x) + "_" + std::to_string(y) + ".webp"),
        std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  // A .status file makes the server answer that tile with the given HTTP status; a tile with
  // neither file gets a 404.
  void refuse(std::uint32_t z, std::int64_t x, std::int64_t y, int status) {
    std::ofstream(
        *folder_ / set_ /
        (std::to_string(z) + "_" + std::to_string(x) + "_" + std::to_string(y) + ".status"))
        << status;
  }
  // (x0, y0) is the north-west tile of the square, matching the tile_x0 and tile_y0 of the grid
  // that results.
  void put_four(std::uint32_t z, std::int64_t x0, std::int64_t y0) {
    for (int w = 0; w < 2; ++w)
      for (int i = 0; i < 2; ++i) put(z, x0 + i, y0 + w, webp_tile(z, x0 + i, y0 + w));
  }
  Result<MercatorTerrainGrid> fetch(LatLon at, std::string_view key = "AbC123xyz") {
    return fetch_terrain_rgb(terrain_service(server_->url("/" + set_)), at.lat, at.lon, key);
  }
  // The requests of this test's set: path and query, then the User-Agent.
  std::vector<std::string> log() const {
    HttpRequest r;
    r.url = server_->url("/log/" + set_);
    auto reply = https_get(r);
    std::vector<std::string> out;
    // A failed request or an empty body gives an empty list; without this check, an empty body
    // would come out as one empty entry.
    if (!reply || reply->body.empty()) return out;
    std::string text(reply->body.begin(), reply->body.end());
    for (std::size_t at = 0;;) {
      const std::size_t end = text.find('\n', at);
      // The last line has no newline after it: substr then takes the rest of the text and the loop
      // ends.
      out.push_back(text.substr(at, end == std::string::npos ? end : end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return out;
  }

  static inline TempDir* folder_ = nullptr;
  static inline LocalHttpServer* server_ = nullptr;
  static inline int sets_ = 0;
  std::string set_;
};

TEST_F(TerrainTiles, FourTilesAroundTheNearestCornerFillTheRasterInPlace) {
  const ScopedLang en(Lang::En);
  put_four(12, 2099, 1399);
  // The nearest tile corner to (2099.7, 1399.6) is (2100, 1400), so the four tiles around it start
  // one before, at (2099, 1399).
  const auto grid = fetch(world_point(2099.7, 1399.6, 12));
  ASSERT_TRUE(grid) << grid.error();
  EXPECT_EQ(grid->tile_x0, 2099);
  EXPECT_EQ(grid->tile_y0, 1399);
  EXPECT_EQ(grid->zoom, 12u);
  ASSERT_EQ(grid->width, 1024u);
  ASSERT_EQ(grid->heights.size(), 1024u * 1024u);
  // Mismatches are counted and checked once, so a wrong raster gives one failure instead of up to
  // a million. Rows run from north to south, 1024 heights each.
  std::size_t wrong = 0;
  for (std::int64_t r = 0; r < 1024; ++r)
    for (std::int64_t c = 0; c < 1024; ++c)
      wrong += grid->heights[r * 1024 + c] !=
               code_height(height_code(12, 2099 * 512 + c, 1399 * 512 + r));
  EXPECT_EQ(wrong, 0u);
  const auto sent = log();
  ASSERT_EQ(sent.size(), 4u);
  // The tiles are asked row by row from the north, west to east within a row; the later tests on
  // the last failure depend on this order.
  EXPECT_EQ(sent[0], "/" + set_ +
                         "/tiles/terrain-rgb-v2/12/2099/1399.webp?key=AbC123xyz "
                         "Vexo3D-Viewer/1.0 (3D view)");
  EXPECT_NE(sent[1].find("/12/2100/1399.webp"), std::string::npos);
  EXPECT_NE(sent[2].find("/12/2099/1400.webp"), std::string::npos);
  EXPECT_NE(sent[3].find("/12/2100/1400.webp"), std::string::npos);

  // A point on a tile corner lies at raster pixel (512, 512) of the tiles around it.
  const LatLon corner = world_point(2100.0, 1400.0, 12);
  EXPECT_EQ(terrain_tile_origin(corner.lat, corner.lon, 12)->x0, 2099);
  EXPECT_EQ(terrain_tile_origin(corner.lat, corner.lon, 12)->y0, 1399);
  const auto h = sample_terrain_height(*grid, corner.lat, corner.lon);
  ASSERT_TRUE(h);
  // World row 1400 · 512 is a multiple of 4096, so its code is 112000 + 2048 · 3 = 118144, or
  // 1814.4 m. The row just above is 2866.5 m higher, so being one row off could not pass.
  EXPECT_NEAR(*h, code_height(height_code(12, 2100 * 512, 1400 * 512)), 1e-3);
}

TEST_F(TerrainTiles, ARefusedKeyStopsAtZoom12AndOtherFailuresFallBackTo11) {
  const ScopedLang en(Lang::En);
  for (int w = 0; w < 2; ++w)
    for (int i = 0; i < 2; ++i) refuse(12, 2099 + i, 1399 + w, 401);
  auto refused = fetch(world_point(2099.7, 1399.6, 12));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Terrain-RGB : HTTP 401 — invalid MapTiler key?");
  // Four requests: zoom 11 was not tried after the refusal.
  EXPECT_EQ(log().size(), 4u);

  // Missing at zoom 12 (404): zoom 11's tiles around the same point.
  SetUp();
  // At half the scale the point is (1049.85, 699.8), whose nearest corner is (1050, 700): the
  // tiles start at (1049, 699).
  put_four(11, 1049, 699);
  const auto z11 = fetch(world_point(2099.7, 1399.6, 12));
  ASSERT_TRUE(z11) << z11.error();
  EXPECT_EQ(z11->zoom, 11u);
  EXPECT_EQ(z11->tile_x0, 1049);
  EXPECT_EQ(z11->tile_y0, 699);
  // Four requests that failed at zoom 12, then four at zoom 11.
  EXPECT_EQ(log().size(), 8u);

  // A 403 followed by a 404 within a zoom is no key refusal: only the last failure counts.
  SetUp();
  // In both zooms only the first tile asked is refused with 403; the other three are absent, so
  // the last failure is a 404.
  refuse(12, 2099, 1399, 403);
  refuse(11, 1049, 699, 403);
  const auto mixed = fetch(world_point(2099.7, 1399.6, 12));
  ASSERT_FALSE(mixed);
  EXPECT_EQ(mixed.error(), "Terrain-RGB : HTTP 404");
  EXPECT_EQ(log().size(), 8u);
}

TEST_F(TerrainTiles, OneTileOfFourGivesHeightsInItsQuarterOnly) {
  // One readable tile is enough to keep zoom 12; the three missing ones do not cause a fall back
  // to 11.
  put(12, 2099, 1399, webp_tile(12, 2099, 1399));
  const auto grid = fetch(world_point(2099.7, 1399.6, 12));
  ASSERT_TRUE(grid) << grid.error();
  EXPECT_EQ(grid->zoom, 12u);
  // These points lie a quarter of a tile from the shared corner, at raster pixels 384 or 640 on
  // each axis, far enough from the seam for interpolation to stay within one tile.
  const LatLon nw = world_point(2099.75, 1399.75, 12);
  const LatLon ne = world_point(2100.25, 1399.75, 12);
  const LatLon sw = world_point(2099.75, 1400.25, 12);
  EXPECT_TRUE(sample_terrain_height(*grid, nw.lat, nw.lon));
  EXPECT_FALSE(sample_terrain_height(*grid, ne.lat, ne.lon));
  EXPECT_FALSE(sample_terrain_height(*grid, sw.lat, sw.lon));
}

TEST_F(TerrainTiles, BadTilesAndBadPlacesGiveTheLastFailure) {
  const ScopedLang en(Lang::En);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> body;
    const char* error;
  };
  // The RIFF and WEBP marks get these bytes recognised as WebP, so they fail at the header,
  // whereas the plain text below fails at format detection.
  const std::vector<std::uint8_t> garbage = {'R', 'I', 'F', 'F', 1, 2, 3, 4,
                                             'W', 'E', 'B', 'P', 9, 9, 9, 9};
  const std::vector<Case> cases = {
      {"511 px", webp_tile(11, 0, 0, 511), "taille de tuile inattendue : 511px"},
      {"garbage", garbage, "unreadable tile: invalid WebP header"},
      {"text", std::vector<std::uint8_t>(64, 'x'), "unreadable tile: unknown image format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // The bad body is needed at both zooms: with zoom 11 left empty, the last failure would be its
    // 404 instead of the case's own error.
    for (std::uint32_t z : {12u, 11u}) {
      const std::int64_t x0 = z == 12 ? 2099 : 1049;
      const std::int64_t y0 = z == 12 ? 1399 : 699;
      for (int w = 0; w < 2; ++w)
        for (int i = 0; i < 2; ++i) put(z, x0 + i, y0 + w, c.body);
    }
    const auto got = fetch(world_point(2099.7, 1399.6, 12));
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), c.error);
    EXPECT_EQ(log().size(), 8u);
  }

  // Beyond the Web-Mercator limit no tile exists at either zoom.
  SetUp();
  // Web Mercator tiles end near 85.05° of latitude, so 86° fails before any request, as the empty
  // log confirms.
  const auto polar = fetch({86.0, 10.0});
  ASSERT_FALSE(polar);
  EXPECT_EQ(polar.error(), "no tile fetched");
  EXPECT_TRUE(log().empty());
  EXPECT_FALSE(fetch({std::nan(""), 10.0}));
}

TEST_F(TerrainTiles, TheKeyIsEncodedInTheQueryAndNeverInAText) {
  const ScopedLang en(Lang::En);
  // Here the nearest corner is (2099, 1399), so the tiles start at (2098, 1398) and the refused
  // one is the last of the four. Its 403 is therefore the failure that counts, giving the message
  // about the key.
  refuse(12, 2099, 1399, 403);
  const auto refused = fetch(world_point(2099.2, 1399.2, 12), "a b&c=d/é#");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().find("a b"), std::string::npos);
  const auto sent = log();
  ASSERT_FALSE(sent.empty());
  // The space ending the expected text separates the query from the User-Agent, so the key is
  // known to end there; é becomes its two UTF-8 bytes.
  EXPECT_NE(sent[0].find("?key=a%20b%26c%3Dd%2F%C3%A9%23 "), std::string::npos) << sent[0];
  EXPECT_EQ(query_value("Zq8x-_.~09"), "Zq8x-_.~09");

  // A service that cannot be reached: the client's words, without the address or key.
  const TerrainService closed = terrain_service("http://127.0.0.1:9");
  const auto down = fetch_terrain_rgb(closed, 45.0, 6.0, "SeCrEtKey");
  ASSERT_FALSE(down);
  EXPECT_TRUE(down.error().starts_with("network: ")) << down.error();
  EXPECT_EQ(down.error().find("SeCrEtKey"), std::string::npos);
  EXPECT_EQ(down.error().find("127.0.0.1"), std::string::npos);
}

TEST(TerrainRgb, PixelHeightsAndTileFrames) {
  // 1 · 65536 + 134 · 256 + 160 = 100000, which at 0.1 m a unit less 10000 m is exactly sea level.
  EXPECT_EQ(terrain_rgb_height(1, 134, 160), 0.0f);
  EXPECT_EQ(terrain_rgb_height(0, 0, 0), -10000.0f);
  EXPECT_EQ(terrain_rgb_height(255, 255, 255), 16777215.0f * 0.1f - 10000.0f);
  EXPECT_FALSE(terrain_tile_origin(std::nan(""), 0.0, 12));
  EXPECT_FALSE(terrain_tile_origin(0.0, INFINITY, 12));
  // Halves round away from zero: the tile centre (0.5, 0.5) of zoom 1 takes corner (1, 1).
  const LatLon centre = world_point(0.5, 0.5, 1);
  // Both 0.5 coordinates round to 1, and the origin is one less: 0. Rounding halves to even would
  // give −1.
  EXPECT_EQ(terrain_tile_origin(centre.lat, centre.lon, 1)->x0, 0);
}

class TerrainGridFetch : public testing::ElevationServerSuite {};

TEST_F(TerrainGridFetch, AsksThePointsInBatchesOf100AndGivesThemInGridOrder) {
  const ElevationService s = service("plane");
  // 220 m is the distance from the centre to each side, and 17 points a side make 289, asked as
  // 100, 100 and 89.
  const auto heights = fetch_elevation_grid(s, 45.2, 6.1, 220.0, 17);
  ASSERT_TRUE(heights) << heights.error();
  ASSERT_EQ(heights->size(), 289u);
  // Pauses fall between batches only: two for three requests.
  EXPECT_EQ(waits(), (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(400),
                                                             std::chrono::milliseconds(400)}));
  const auto asked = queries();
  ASSERT_EQ(asked.size(), 3u);
  const auto commas = [](const std::string& q) { return std::count(q.begin(), q.end(), ','); };
  // Each query holds a latitude list and a longitude list, and n values have n − 1 commas: 2 · 99
  // for a full batch, 2 · 88 for the last 89 points.
  EXPECT_EQ(commas(asked[0]), 2 * 99);
  EXPECT_EQ(commas(asked[2]), 2 * 88);
  // Point 0 is the south-west corner, point 16 the south-east, 272 the north-west: the
  // plane rises with latitude and falls with longitude.
  const double dlat = 220.0 / kTerrainEarthRadiusM * kTerrainRadToDeg;
  // A degree of longitude is shorter by the cosine of the latitude, so the same 220 m takes about
  // 0.0028° of longitude against 0.0020° of latitude.
  const double dlon = dlat / std::cos(45.2 * kTerrainDegToRad);
  EXPECT_NEAR((*heights)[0], testing::plane_height(45.2 - dlat, 6.1 - dlon), 1e-3);
  EXPECT_NEAR((*heights)[16], testing::plane_height(45.2 - dlat, 6.1 + dlon), 1e-3);
  EXPECT_NEAR((*heights)[272], testing::plane_height(45.2 + dlat, 6.1 - dlon), 1e-3);
  // Index 144 = 8 · 17 + 8 is the middle point of the middle row, the centre itself.
  EXPECT_NEAR((*heights)[144], testing::plane_height(45.2, 6.1), 1e-3);
  // The first latitudes are equal because a row runs west to east, and they are sent with six
  // decimals.
  EXPECT_TRUE(asked[0].starts_with("latitude=45.198024,45.198024,")) << asked[0].substr(0, 40);

  // Fewer than two points a side still asks the four corners.
  const auto corners = fetch_elevation_grid(service("plane"), 45.2, 6.1, 220.0, 0);
  ASSERT_TRUE(corners);
  EXPECT_EQ(corners->size(), 4u);
  EXPECT_TRUE(waits().empty());
}

TEST_F(TerrainGridFetch, ShortAnswersAndFailuresEndTheGrid) {
  const ScopedLang en(Lang::En);
  const auto shortened = fetch_elevation_grid(service("short"), 45.2, 6.1, 220.0, 17);
  ASSERT_FALSE(shortened);
  EXPECT_EQ(shortened.error(), "Incomplete elevation response.");
  // The first batch already came back short, so the other two were not asked.
  EXPECT_EQ(queries().size(), 1u);
  const auto refused = fetch_elevation_grid(service("http404"), 45.2, 6.1, 220.0, 17);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("Elevation API: HTTP 404")) << refused.error();

  std::stop_source stop;
  ElevationService s = service("plane");
  // The stop arrives during the first pause, after one batch has succeeded. Returning false
  // reports the pause as cut short, and the fetch gives no partial grid and sends no second
  // request.
  s.sleep = [&](std::chrono::milliseconds, std::stop_token) {
    stop.request_stop();
    return false;
  };
  EXPECT_FALSE(fetch_elevation_grid(s, 45.2, 6.1, 220.0, 17, stop.get_token()));
  EXPECT_EQ(queries().size(), 1u);
}

}  // namespace
}  // namespace vexo
