// The terrain sampler against scipy's bilinear interpolation of the same rasters (fixture
// terrain_bilinear.py, points inside, outside and next to missing heights), and its edges.
#include "map_model/terrain_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

namespace vexo {
namespace {

const std::filesystem::path kDir = std::filesystem::path(VEXO_FIXTURES_DIR) / "terrain_bilinear";
constexpr double kNoCoordinate = std::numeric_limits<double>::quiet_NaN();

template <typename T>
std::vector<T> read_values(const std::filesystem::path& path, std::size_t count) {
  std::vector<T> out(count);
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(count * sizeof(T)));
  EXPECT_TRUE(in) << path;
  return out;
}

// Every point of the fixture's list gives scipy's value, or none where scipy gives NaN.
void expect_points(const TerrainGrid& grid, const std::filesystem::path& list) {
  std::ifstream in(list);
  ASSERT_TRUE(in) << list;
  double lat = 0.0;
  double lon = 0.0;
  std::string expected;
  int points = 0;
  int heights = 0;
  while (in >> lat >> lon >> expected) {
    ++points;
    const std::optional<double> got = sample_terrain_height(grid, lat, lon);
    if (expected == "nan") {
      EXPECT_FALSE(got) << lat << ' ' << lon << " gave " << got.value_or(0.0);
      continue;
    }
    ++heights;
    ASSERT_TRUE(got) << lat << ' ' << lon;
    EXPECT_NEAR(*got, std::stod(expected), 1e-4) << lat << ' ' << lon;
  }
  EXPECT_GT(heights, points / 2);
  EXPECT_LT(heights, points);
}

TEST(TerrainSampler, MatchesScipysBilinearOnBothKindsOfGrid) {
  MercatorTerrainGrid m;
  m.heights = read_values<float>(kDir / "mercator.f32", 1024 * 1024);
  m.tile_x0 = 2099;
  m.tile_y0 = 1399;
  m.width = 1024;
  m.zoom = 12;
  expect_points(m, kDir / "mercator.txt");

  LocalTerrainGrid l;
  l.heights = read_values<double>(kDir / "local.f64", 17 * 17);
  l.centre_lat = 45.2;
  l.centre_lon = 6.1;
  l.half_extent_m = 220.0;
  l.n = 17;
  expect_points(l, kDir / "local.txt");
  // The centre of a 17-point grid is its element (8, 8) itself.
  EXPECT_NEAR(*sample_terrain_height(l, 45.2, 6.1), l.heights[8 * 17 + 8], 1e-9);
}

TEST(TerrainSampler, TheLastRowAndColumnAreInsideAndNothingBeyond) {
  // At zoom 0 a 257-pixel raster ends exactly at latitude 0 and longitude 0.
  MercatorTerrainGrid m;
  m.width = 257;
  m.heights.assign(257 * 257, 0.0f);
  m.heights[256 * 257 + 256] = 42.0f;
  m.heights[256 * 257 + 255] = 40.0f;
  EXPECT_EQ(sample_terrain_height(m, 0.0, 0.0), 42.0);
  const double pixel_lon = 360.0 / 512.0;
  EXPECT_NEAR(*sample_terrain_height(m, 0.0, -pixel_lon / 2), 41.0, 1e-9);
  EXPECT_FALSE(sample_terrain_height(m, 0.0, 1e-9));
  EXPECT_FALSE(sample_terrain_height(m, -1e-9, 0.0));
  EXPECT_FALSE(sample_terrain_height(m, kNoCoordinate, -100.0));
  EXPECT_FALSE(sample_terrain_height(m, 10.0, kNoCoordinate));
  EXPECT_FALSE(sample_terrain_height(m, 95.0, -100.0));
  // A grid whose heights do not fill its side is not read.
  m.heights.resize(100);
  EXPECT_FALSE(sample_terrain_height(m, 10.0, -100.0));

  LocalTerrainGrid l;
  l.n = 2;
  l.half_extent_m = 100.0;
  l.heights = {1.0, 2.0, 3.0, 4.0};
  EXPECT_NEAR(*sample_terrain_height(l, 0.0, 0.0), 2.5, 1e-12);
  const double metre = kTerrainRadToDeg / kTerrainEarthRadiusM;
  EXPECT_NEAR(*sample_terrain_height(l, 99.999 * metre, 99.999 * metre), 4.0, 1e-4);
  EXPECT_FALSE(sample_terrain_height(l, 0.0, 100.01 * metre));
  EXPECT_FALSE(sample_terrain_height(l, -100.01 * metre, 0.0));
}

}  // namespace
}  // namespace vexo
