// Web-Mercator maths against tile numbers and world positions worked out by hand with the
// tile servers' formula, and at the grid's edges.
#include "VexoFramework/web_mercator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vexo::fw {
namespace {

struct MercatorCase {
  const char* place;
  double lon, lat;
  double x, y;  // on the world square
  int zoom;
  std::int64_t column, row;
};

const MercatorCase kMercatorCases[] = {
    {"null island", 0.0, 0.0, 0.5, 0.5, 0, 0, 0},
    {"Eiffel tower z10", 2.2945, 48.8584, 0.506373611111, 0.344020803521, 10, 518, 352},
    {"Eiffel tower z16", 2.2945, 48.8584, 0.506373611111, 0.344020803521, 16, 33185, 22545},
    {"San Francisco", -122.4194, 37.7749, 0.159946111111, 0.386520936722, 12, 655, 1583},
    {"Sydney", 151.2093, -33.8688, 0.920025833333, 0.600092251459, 14, 15073, 9831},
    {"Tokyo", 139.6917, 35.6895, 0.888032500000, 0.393749745244, 15, 29099, 12902},
};

TEST(WebMercator, KnownPositionsAndTiles) {
  for (const MercatorCase& c : kMercatorCases) {
    SCOPED_TRACE(c.place);
    const MercatorPoint m = mercator_of({c.lon, c.lat});
    // The expected positions are written to twelve decimals, so the tolerance has to stay above
    // their rounding.
    EXPECT_NEAR(m.x, c.x, 1e-11);
    EXPECT_NEAR(m.y, c.y, 1e-11);
    EXPECT_EQ(tile_of({c.lon, c.lat}, c.zoom), (TileIndex{c.zoom, c.column, c.row}));
  }
}

TEST(WebMercator, PositionsComeBackFromTheWorldSquare) {
  for (const MercatorCase& c : kMercatorCases) {
    const auto back = lon_lat_of(mercator_of({c.lon, c.lat}));
    EXPECT_NEAR(back[0], c.lon, 1e-9) << c.place;
    EXPECT_NEAR(back[1], c.lat, 1e-9) << c.place;
  }
  // These latitudes all lie inside the grid's limits of about ±85.0511, since a clamped one would
  // not come back unchanged.
  for (double lat : {-85.0, -60.5, -1e-7, 33.3, 84.99}) {
    EXPECT_NEAR(lon_lat_of(mercator_of({-179.5, lat}))[1], lat, 1e-9);
  }
  // The square's corners are the grid's latitude limits.
  EXPECT_NEAR(lon_lat_of({0.0, 0.0})[1], 85.0511287798, 1e-9);
  EXPECT_NEAR(lon_lat_of({1.0, 1.0})[1], -85.0511287798, 1e-9);
  // The inverse keeps x = 1 at 180 degrees instead of wrapping it to -180, although tile_of puts
  // longitude 180 in column 0.
  EXPECT_NEAR(lon_lat_of({1.0, 1.0})[0], 180.0, 1e-12);
}

TEST(WebMercator, PolesClampAndColumnsGoRoundTheWorld) {
  // Beyond the grid's latitude the position sits on its top or bottom edge.
  EXPECT_NEAR(mercator_of({0.0, 90.0}).y, 0.0, 1e-12);
  EXPECT_NEAR(mercator_of({0.0, -90.0}).y, 1.0, 1e-12);
  // 89 degrees is clamped just as the pole is, so both land on the same edge.
  EXPECT_NEAR(mercator_of({0.0, 89.0}).y, 0.0, 1e-12);
  struct EdgeCase {
    double lon, lat;
    int zoom;
    TileIndex tile;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Zoom 3 has 8 columns, so longitude 180 would be column 8 and wraps to 0. Longitude -190 equals
  // 170: 350 / 360 × 16 = 15.6, column 15. A NaN coordinate gives index 0, and zooms are held to
  // 0..30, which puts the origin at 2^29 for zoom 99.
  const EdgeCase cases[] = {
      {0.0, 89.0, 3, {3, 4, 0}},
      {0.0, -89.0, 3, {3, 4, 7}},
      {180.0, 0.0, 3, {3, 0, 4}},
      {-180.0, 0.0, 3, {3, 0, 4}},
      {179.99, 0.0, 3, {3, 7, 4}},
      {540.0, 0.0, 3, {3, 0, 4}},
      {-190.0, 10.0, 4, {4, 15, 7}},
      {170.0, 10.0, 4, {4, 15, 7}},
      {nan, nan, 5, {5, 0, 0}},
      {1e300, 0.0, 2, {2, 0, 2}},
      {0.0, 0.0, -3, {0, 0, 0}},
      {0.0, 0.0, 99, {30, std::int64_t{1} << 29, std::int64_t{1} << 29}},
  };
  for (const EdgeCase& c : cases) {
    EXPECT_EQ(tile_of({c.lon, c.lat}, c.zoom), c.tile) << c.lon << ", " << c.lat << " z" << c.zoom;
  }
}

TEST(WebMercator, WorldDoublesWithEachZoom) {
  EXPECT_DOUBLE_EQ(world_pixels(0.0), 256.0);
  EXPECT_DOUBLE_EQ(world_pixels(10.0), 256.0 * 1024.0);
  // The size is 256 × 2^zoom for fractional zooms too: 2^2.5 is 4 × √2, about 1448 pixels in all.
  EXPECT_DOUBLE_EQ(world_pixels(2.5), 256.0 * 4.0 * std::sqrt(2.0));
}

}  // namespace
}  // namespace vexo::fw
