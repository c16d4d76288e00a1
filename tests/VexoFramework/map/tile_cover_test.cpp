// Which tiles cover the map and where they go, and the part of a coarser tile that stands in
// for a finer one.
#include "VexoFramework/map/tile_cover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace vexo::fw {
namespace {

const ImRect kCoverRect{0, 0, 800, 600};

MapProjection cover_view(MercatorPoint center, double zoom) {
  return MapProjection(kCoverRect, lon_lat_of(center), zoom);
}

TEST(TileCover, LevelIsTheNearestZoomWithinTheSource) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double zoom;
    int max_zoom;
    int level;
  } cases[] = {{16.4, 19, 16}, {16.6, 19, 17}, {18.7, 17, 17}, {-1.0, 19, 0},
               {nan, 19, 2},   {5.0, -3, 0},   {19.0, 19, 19}};
  for (const auto& c : cases) {
    EXPECT_EQ(tile_level(c.zoom, c.max_zoom), c.level) << c.zoom << " of " << c.max_zoom;
  }
}

TEST(TileCover, TilesCoverTheRectangleCentreFirst) {
  std::vector<TilePlacement> tiles;
  cover_tiles(cover_view({0.5, 0.5}, 3.0), 3, tiles);
  // The world is 2048 px; its corner lies at (-624, -724): columns and rows 2..5.
  ASSERT_EQ(tiles.size(), 16u);
  std::set<std::pair<std::int64_t, std::int64_t>> first;
  for (std::size_t i = 0; i < 4; ++i) first.insert({tiles[i].index.x, tiles[i].index.y});
  EXPECT_EQ(first,
            (std::set<std::pair<std::int64_t, std::int64_t>>{{3, 3}, {4, 3}, {3, 4}, {4, 4}}));
  for (const TilePlacement& t : tiles) {
    EXPECT_EQ(t.index.zoom, 3);
    EXPECT_GE(t.index.x, 2);
    EXPECT_LE(t.index.x, 5);
    EXPECT_FLOAT_EQ(t.min.x, -624.0f + 256.0f * static_cast<float>(t.index.x));
    EXPECT_FLOAT_EQ(t.min.y, -724.0f + 256.0f * static_cast<float>(t.index.y));
    EXPECT_FLOAT_EQ(t.max.x - t.min.x, 256.0f);
  }
  // The placements tile the rectangle without gaps: their union spans it.
  float lo_x = 1e9f, lo_y = 1e9f, hi_x = -1e9f, hi_y = -1e9f;
  for (const TilePlacement& t : tiles) {
    lo_x = std::min(lo_x, t.min.x), lo_y = std::min(lo_y, t.min.y);
    hi_x = std::max(hi_x, t.max.x), hi_y = std::max(hi_y, t.max.y);
  }
  EXPECT_LE(lo_x, 0.0f);
  EXPECT_LE(lo_y, 0.0f);
  EXPECT_GE(hi_x, 800.0f);
  EXPECT_GE(hi_y, 600.0f);

  // Between levels the tiles are scaled.
  cover_tiles(cover_view({0.5, 0.5}, 3.4), 3, tiles);
  ASSERT_FALSE(tiles.empty());
  EXPECT_NEAR(tiles[0].max.x - tiles[0].min.x, 256.0 * std::exp2(0.4), 1e-3);
}

TEST(TileCover, ColumnsWrapAndRowsEndAtThePoles) {
  std::vector<TilePlacement> tiles;
  // Centred on the antimeridian at the top edge of the world, zoom 2 (1024 px).
  cover_tiles(cover_view({0.0, 0.0}, 2.0), 2, tiles);
  ASSERT_EQ(tiles.size(), 4u * 2u);  // columns -2..1, rows 0..1
  for (const TilePlacement& t : tiles) {
    EXPECT_GE(t.min.y, 300.0f);  // nothing above the world's top edge
    EXPECT_EQ(t.index.x,
              t.min.x < 400.0f ? (t.min.x < 144.0f ? 2 : 3) : (t.min.x < 656.0f ? 0 : 1));
  }
  // A rectangle wider than the world repeats it, within a bound.
  const MapProjection wide(ImRect(0, 0, 1e7f, 600), {0.0, 0.0}, 2.0);
  cover_tiles(wide, 2, tiles);
  EXPECT_LE(tiles.size(), 64u * 4u);
}

TEST(TileCover, StandInIsTheAncestorsMatchingQuarter) {
  const struct {
    int up;
    TileIndex ancestor;
    ImVec2 uv0, uv1;
  } cases[] = {
      {0, {5, 13, 22}, {0.0f, 0.0f}, {1.0f, 1.0f}},
      {1, {4, 6, 11}, {0.5f, 0.0f}, {1.0f, 0.5f}},
      {2, {3, 3, 5}, {0.25f, 0.5f}, {0.5f, 0.75f}},
      {9, {0, 0, 0}, {13.0f / 32, 22.0f / 32}, {14.0f / 32, 23.0f / 32}},  // no higher than the top
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.up);
    const TileStandIn s = ancestor_of({5, 13, 22}, c.up);
    EXPECT_EQ(s.index, c.ancestor);
    EXPECT_FLOAT_EQ(s.uv0.x, c.uv0.x);
    EXPECT_FLOAT_EQ(s.uv0.y, c.uv0.y);
    EXPECT_FLOAT_EQ(s.uv1.x, c.uv1.x);
    EXPECT_FLOAT_EQ(s.uv1.y, c.uv1.y);
  }
}

}  // namespace
}  // namespace vexo::fw
