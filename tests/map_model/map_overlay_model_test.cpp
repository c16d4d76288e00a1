// The overlay's geometry: ramp and levels, colour runs, gate dashes, the car shape, corner
// labels and legend texts, and the decimated track layers with their reuse between frames.
#include "map_model/map_overlay_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <semaphore>

#include "i18n/i18n.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

constexpr double ovm_nan = std::numeric_limits<double>::quiet_NaN();

TEST(MapOverlayModel, RampStopsAndBetween) {
  struct Case {
    double t;
    MapColor want;
  };
  const Case cases[] = {
      {0.0, {36, 98, 224, 255}},
      {0.25, {30, 184, 208, 255}},
      {0.5, {46, 196, 94, 255}},
      {0.75, {242, 192, 30, 255}},
      {1.0, {232, 51, 37, 255}},
      {0.125, {33, 141, 216, 255}},  // halfway along the first stretch
      {0.875, {237, 122, 34, 255}},  // 121.5 rounds away from zero
      {-1.0, {60, 0, 255, 255}},     // outside the scale, clamped per channel
  };
  for (const Case& c : cases) EXPECT_EQ(map_ramp_color(c.t), c.want) << c.t;
}

TEST(MapOverlayModel, LevelRoundsHalfAwayAndClamps) {
  EXPECT_EQ(map_color_level(15.0, 10.0, 20.0), 16);  // 15.5
  EXPECT_EQ(map_color_level(10.0, 10.0, 20.0), 0);
  EXPECT_EQ(map_color_level(20.0, 10.0, 20.0), 31);
  EXPECT_EQ(map_color_level(-5.0, 10.0, 20.0), 0);
  EXPECT_EQ(map_color_level(99.0, 10.0, 20.0), 31);
  EXPECT_EQ(map_color_level(10.0, 10.0, 10.0), 0);  // an empty scale gives no NaN level
  EXPECT_EQ(map_color_level(11.0, 10.0, 10.0), 31);
  EXPECT_EQ(map_ramp_color(16.0 / 31.0), map_ramp_color(std::min(16 / 31.0, 1.0)));
}

TEST(MapOverlayModel, ColorRunsSplitOnNanAndShareLevelChanges) {
  struct Case {
    const char* name;
    std::vector<double> values;
    std::vector<MapRun> want;
  };
  // On 0..31 a value is its own level.
  const Case cases[] = {
      {"level change shares the point; NaN ends; lone point dropped",
       {1, 1, 2, 2, ovm_nan, 3, ovm_nan, 4, 4},
       {{0, 3, 1}, {2, 4, 2}, {7, 9, 4}}},
      {"single point between NaNs", {5, ovm_nan, 6, ovm_nan, 7}, {}},
      {"all NaN", {ovm_nan, ovm_nan}, {}},
      {"infinity splits too",
       {1, 1, std::numeric_limits<double>::infinity(), 1, 1},
       {{0, 2, 1}, {3, 5, 1}}},
      {"a change on every point", {0, 10, 20}, {{0, 2, 0}, {1, 3, 10}}},
  };
  std::vector<MapRun> runs{{9, 9, 9}};  // stale content is cleared
  for (const Case& c : cases) {
    map_color_runs(c.values, 0.0, 31.0, runs);
    EXPECT_EQ(runs, c.want) << c.name;
  }
}

TEST(MapOverlayModel, GateDashesAlternateAndClip) {
  std::vector<MapDash> dashes;
  map_gate_dashes({0, 0}, {20, 0}, std::nullopt, dashes);
  ASSERT_EQ(dashes.size(), 3u);
  EXPECT_EQ(dashes[0].a, (MapScreenPoint{0, 0}));
  EXPECT_EQ(dashes[1].a, (MapScreenPoint{8, 0}));
  EXPECT_EQ(dashes[2].b, (MapScreenPoint{20, 0}));
  EXPECT_TRUE(dashes[0].white);
  EXPECT_FALSE(dashes[1].white);
  EXPECT_TRUE(dashes[2].white);

  // Both ends on one pixel: a single dash of zero length.
  map_gate_dashes({5, 5}, {5, 5}, std::nullopt, dashes);
  ASSERT_EQ(dashes.size(), 1u);
  EXPECT_EQ(dashes[0].a, dashes[0].b);

  // A gate a billion pixels long only yields the dashes crossing the view, in the same
  // pattern as the whole line.
  map_gate_dashes({0, 0}, {1e9f, 0}, std::pair(MapScreenPoint{100, -10}, MapScreenPoint{200, 10}),
                  dashes);
  ASSERT_EQ(dashes.size(), 14u);
  EXPECT_EQ(dashes.front().a, (MapScreenPoint{96, 0}));  // dash 12
  EXPECT_TRUE(dashes.front().white);
  EXPECT_EQ(dashes.back().b, (MapScreenPoint{208, 0}));
  // And none at all when the line misses the view.
  map_gate_dashes({0, 50}, {1000, 50}, std::pair(MapScreenPoint{100, -10}, MapScreenPoint{200, 10}),
                  dashes);
  EXPECT_TRUE(dashes.empty());
}

TEST(MapOverlayModel, CarShapeTurnsWithHeading) {
  const MapCarShape north = map_car_shape({100, 50}, 0.0);
  EXPECT_EQ(north.body[0], (MapScreenPoint{94, 38}));
  EXPECT_EQ(north.body[3], (MapScreenPoint{108, 62}));
  EXPECT_EQ(north.windscreen[1], (MapScreenPoint{105, 43.5f}));

  // Heading east: the nose, at y = −12 unturned, now points right.
  const MapCarShape east = map_car_shape({100, 50}, std::numbers::pi / 2);
  EXPECT_NEAR(east.body[0].x, 112, 1e-4);
  EXPECT_NEAR(east.body[0].y, 44, 1e-4);
  EXPECT_NEAR(east.body[1].x, 112, 1e-4);
  EXPECT_NEAR(east.body[1].y, 56, 1e-4);
  EXPECT_NEAR(east.windscreen[0].x, 106.5, 1e-4);
  EXPECT_NEAR(east.windscreen[0].y, 45, 1e-4);
}

TEST(MapOverlayModel, CornerLabelPlacementAndBoxes) {
  const std::vector<MapScreenPoint> path{{0, 0}, {10, 0}, {10, 10}, {0, 10}};  // centroid (5, 5)
  const MapScreenPoint away = map_corner_label_point(path, {5, 15});
  EXPECT_EQ(away, (MapScreenPoint{5, 41}));
  const MapScreenPoint up = map_corner_label_point(path, {5.5f, 5.5f});  // |d| < 1 px
  EXPECT_EQ(up, (MapScreenPoint{5.5f, -20.5f}));

  const MapBox box = map_corner_label_box({100, 50}, 30);
  EXPECT_EQ(box, (MapBox{80, 42, 120, 58}));
  EXPECT_TRUE(map_boxes_meet(box, {120, 58, 130, 70}));  // corners touching
  EXPECT_FALSE(map_boxes_meet(box, {120.5f, 40, 130, 70}));
}

TEST(MapOverlayModel, CornerLabelRowsAndLegendTexts) {
  ScopedLang lang(Lang::Fr);
  const MapColor unit{1, 2, 3, 255};
  const MapColor red{200, 0, 0, 255};
  const MapColor blue{0, 0, 200, 255};
  MapCorner corner{"T3", {}, {{ovm_nan, red}, {123.45, blue}}, {}, {9, 9, 9, 255}};
  std::vector<MapLabelRow> rows = map_corner_label_rows(corner, unit);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].text, "T3");
  EXPECT_EQ(rows[0].color, corner.color);
  EXPECT_EQ(rows[1].text, " / 123,5");  // a first NaN entry moves the prefix on
  EXPECT_EQ(rows[1].color, blue);
  EXPECT_EQ(rows[2].text, " km/h");
  EXPECT_EQ(rows[2].color, unit);

  corner.speeds = {{87.6, red}};
  rows = map_corner_label_rows(corner, unit);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].text, "  88");
  corner.speeds = {{ovm_nan, red}};
  EXPECT_EQ(map_corner_label_rows(corner, unit).size(), 1u);

  EXPECT_EQ(map_legend_title("P", std::string("  bar ")), "P (bar)");
  EXPECT_EQ(map_legend_title("P", std::string("   ")), "P");
  EXPECT_EQ(map_legend_title("P", std::nullopt), "P");
  EXPECT_EQ(map_legend_value(-1.5), "\u22121,50");
  EXPECT_EQ(map_legend_value(123.4), "123");
  EXPECT_EQ(map_legend_value(-100.0), "\u2212100");
  ScopedLang english(Lang::En);
  EXPECT_EQ(map_legend_value(0.126), "0.13");
}

// [SECTION] Track layers

// At zoom 0 the world is 256 pixels wide; on the equator a pixel is 1.40625° of longitude.
constexpr double ovm_world = 256.0;
LonLat ovm_at_pixel(double px) {
  return {px * 360.0 / ovm_world - 180.0, 0.0};
}

MapTrackView ovm_view(double screen_x) {
  return {screen_x, 300.0, {0.5, 0.5}, ovm_world};
}

std::vector<std::int64_t> ovm_cells_x(const MapTrackLayer& layer, const MapTrackPiece& piece) {
  std::vector<std::int64_t> xs;
  for (std::uint32_t i = piece.begin; i < piece.end; ++i) xs.push_back(map_cell_x(layer.cells[i]));
  return xs;
}

// A cache drawn as the map draws it: a frame again whenever a level made off the frame wakes
// it, until none is on its way (the map's own frames then show the view's grid).
struct OvmFrames {
  MapOverlayCache cache;
  std::shared_ptr<std::counting_semaphore<>> woken = std::make_shared<std::counting_semaphore<>>(0);
  OvmFrames() {
    cache.on_level_ready = [woken = woken] { woken->release(); };
  }
  void settle(const MapTrackRequest& request, const MapTrackView& view) {
    update_map_track_cache(cache, request, view);
    while (cache.level_job) {
      ASSERT_TRUE(woken->try_acquire_for(std::chrono::seconds(20))) << "no level landed";
      update_map_track_cache(cache, request, view);
    }
  }
};

TEST(MapOverlayTrackCache, MergesPixelsKeepsEndsAndMapsTheHighlight) {
  const std::vector<LonLat> points{ovm_at_pixel(128.1), ovm_at_pixel(128.7), ovm_at_pixel(129.2),
                                   ovm_at_pixel(129.9), ovm_at_pixel(131.5), ovm_at_pixel(131.6)};
  MapOverlayCache cache;
  MapTrackRequest request{points, 1};
  request.highlight = std::pair<std::size_t, std::size_t>(2, 99);  // clamped to the track
  update_map_track_cache(cache, request, ovm_view(400.0));

  ASSERT_EQ(cache.track.pieces.size(), 1u);
  EXPECT_EQ(ovm_cells_x(cache.track, cache.track.pieces[0]),
            (std::vector<std::int64_t>{128, 129, 131}));
  EXPECT_EQ(map_cell_y(cache.track.cells[0]), 128);
  // Screen points are the pixels' centres around the view's centre.
  EXPECT_EQ(cache.track.screen[0], (MapScreenPoint{400.5f, 300.5f}));
  EXPECT_EQ(cache.track.screen[2], (MapScreenPoint{403.5f, 300.5f}));
  // The highlighted fixes 2..5 start in pixel 129, not at the track's start.
  ASSERT_EQ(cache.stretch.pieces.size(), 1u);
  EXPECT_EQ(ovm_cells_x(cache.stretch, cache.stretch.pieces[0]),
            (std::vector<std::int64_t>{129, 131}));

  // A highlight of one fix is none.
  request.highlight = std::pair<std::size_t, std::size_t>(4, 5);
  update_map_track_cache(cache, request, ovm_view(400.0));
  EXPECT_TRUE(cache.stretch.pieces.empty());
}

TEST(MapOverlayTrackCache, RepeatedLapsKeepOnlyTheTopSegments) {
  // Three laps over pixels 10 → 12 → 14 (y 128) and back through 12: each lap's segments lie
  // under the next one's, so only the last lap and the links between laps are kept.
  std::vector<LonLat> points;
  for (int lap = 0; lap < 3; ++lap) {
    for (double px : {10.5, 12.5, 14.5}) points.push_back(ovm_at_pixel(px));
  }
  MapOverlayCache cache;
  update_map_track_cache(cache, {points, 7}, ovm_view(0.0));
  std::size_t kept = 0;
  for (const MapTrackPiece& p : cache.track.pieces) kept += p.end - p.begin - 1;
  // Segments 10-12, 12-14 and 14-10: each once.
  EXPECT_EQ(kept, 3u);
  ASSERT_FALSE(cache.track.pieces.empty());
  const MapTrackPiece& last = cache.track.pieces.back();
  EXPECT_EQ(ovm_cells_x(cache.track, last).back(), 14);
}

TEST(MapOverlayTrackCache, ColouredPiecesFollowTheRuns) {
  const std::vector<LonLat> points{ovm_at_pixel(1.5), ovm_at_pixel(2.5), ovm_at_pixel(3.5),
                                   ovm_at_pixel(4.5), ovm_at_pixel(5.5), ovm_at_pixel(6.5)};
  const std::vector<double> values{0, 0, 31, ovm_nan, 31, 31};
  MapOverlayCache cache;
  MapTrackRequest request{points, 3, values, 0.0, 31.0};
  update_map_track_cache(cache, request, ovm_view(0.0));
  // The lone point 2 at level 31 before the NaN makes no piece of its own.
  ASSERT_EQ(cache.track.pieces.size(), 2u);
  EXPECT_EQ(cache.track.pieces[0].level, 0);
  EXPECT_EQ(ovm_cells_x(cache.track, cache.track.pieces[0]), (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(cache.track.pieces[1].level, 31);
  EXPECT_EQ(ovm_cells_x(cache.track, cache.track.pieces[1]), (std::vector<std::int64_t>{5, 6}));
}

TEST(MapOverlayTrackCache, ReusedUntilTheViewOrTrackChanges) {
  std::vector<LonLat> points{ovm_at_pixel(10.5), ovm_at_pixel(20.5), ovm_at_pixel(30.5)};
  OvmFrames frames;
  MapOverlayCache& cache = frames.cache;
  const MapTrackRequest request{points, 1};
  update_map_track_cache(cache, request, ovm_view(0.0));
  update_map_track_cache(cache, request, ovm_view(0.0));  // only the cursor moved
  EXPECT_EQ(cache.projections, 3u);
  EXPECT_EQ(cache.decimations, 1u);
  EXPECT_EQ(cache.placements, 1u);

  // A pan moves the kept points without decimating again.
  const MapScreenPoint before = cache.track.screen[1];
  update_map_track_cache(cache, request, ovm_view(25.0));
  EXPECT_EQ(cache.decimations, 1u);
  EXPECT_EQ(cache.placements, 2u);
  EXPECT_EQ(cache.track.screen[1], (MapScreenPoint{before.x + 25.0f, before.y}));

  // A zoom within the same eighth of a level only scales the kept points.
  update_map_track_cache(cache, request, {25.0, 300.0, {0.5, 0.5}, ovm_world * 0.95});
  EXPECT_EQ(cache.decimations, 1u);
  EXPECT_EQ(cache.placements, 3u);
  EXPECT_NEAR(cache.track.screen[1].x, 25.0 + (20.5 - 128.0) * 0.95, 1e-3);

  // A zoom past it decimates again from the same Mercator points, off the frame.
  frames.settle(request, {25.0, 300.0, {0.5, 0.5}, 2 * ovm_world});
  EXPECT_EQ(cache.projections, 3u);
  EXPECT_EQ(cache.decimations, 2u);
  EXPECT_EQ(map_cell_x(cache.track.cells[1]), 41);

  // A rebuilt track (same length, new positions) is projected again.
  points[1] = ovm_at_pixel(21.5);
  update_map_track_cache(cache, {points, 2}, {25.0, 300.0, {0.5, 0.5}, 2 * ovm_world});
  EXPECT_EQ(cache.projections, 6u);
  EXPECT_EQ(cache.decimations, 3u);
  EXPECT_EQ(map_cell_x(cache.track.cells[1]), 43);
}

// Five laps of a circle 400 m across, each a little off the one before, as a driven line.
std::vector<LonLat> ovm_laps() {
  std::vector<LonLat> points;
  constexpr int kFixes = 600;
  for (int lap = 0; lap < 5; ++lap) {
    for (int i = 0; i < kFixes; ++i) {
      const double a = 2.0 * std::numbers::pi * i / kFixes;
      const double r = 0.0018 * (1.0 + 0.004 * lap + 0.01 * std::sin(5.0 * a));
      points.push_back({7.25 + r * std::cos(a), 46.2 + r * std::sin(a)});
    }
  }
  return points;
}

MapTrackView ovm_zoomed(double zoom) {
  return {400.0, 300.0, fw::mercator_of({7.25, 46.2}), 256.0 * std::exp2(zoom)};
}

double ovm_segment_distance(MapScreenPoint p, MapScreenPoint a, MapScreenPoint b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  const double t =
      l2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// The farthest every third fix of the track lies from the drawn pieces, in screen pixels.
double ovm_farthest_fix(const std::vector<LonLat>& points, const MapTrackLayer& layer,
                        const MapTrackView& view) {
  double farthest = 0.0;
  for (std::size_t k = 0; k < points.size(); k += 3) {
    const fw::MercatorPoint m = fw::mercator_of(points[k]);
    const MapScreenPoint p{
        static_cast<float>((m.x - view.center.x) * view.world_px + view.screen_x),
        static_cast<float>((m.y - view.center.y) * view.world_px + view.screen_y)};
    double nearest = 1e30;
    for (const MapTrackPiece& piece : layer.pieces) {
      for (std::uint32_t i = piece.begin; i + 1 < piece.end; ++i) {
        nearest = std::min(nearest, ovm_segment_distance(p, layer.screen[i], layer.screen[i + 1]));
      }
    }
    farthest = std::max(farthest, nearest);
  }
  return farthest;
}

TEST(MapOverlayTrackCache, ZoomStepsBackToALevelReuseItsLayersAndStayWithinAPixel) {
  const std::vector<LonLat> points = ovm_laps();
  const MapTrackRequest request{points, 1};
  OvmFrames frames;
  MapOverlayCache& cache = frames.cache;
  // Wheel notches back and forth, then a pinch out and in again over the same levels.
  const std::vector<double> zooms{15.2, 15.7, 15.2, 15.7, 15.2, 14.0, 14.6, 16.3, 14.6, 14.0};
  std::vector<double> seen;
  for (const double zoom : zooms) {
    SCOPED_TRACE(::testing::Message() << "zoom " << zoom);
    frames.settle(request, ovm_zoomed(zoom));
    if (std::find(seen.begin(), seen.end(), zoom) == seen.end()) seen.push_back(zoom);
    // Each level is decimated once, however often the view comes back to it.
    EXPECT_EQ(cache.decimations, seen.size());
    // The layers shown are those a fresh cache makes for the zoom, within a pixel of the fixes.
    MapOverlayCache fresh;
    update_map_track_cache(fresh, request, ovm_zoomed(zoom));
    EXPECT_EQ(cache.track.cells, fresh.track.cells);
    EXPECT_EQ(cache.track.screen, fresh.track.screen);
    ASSERT_EQ(cache.track.pieces.size(), fresh.track.pieces.size());
    EXPECT_LE(ovm_farthest_fix(points, cache.track, ovm_zoomed(zoom)), 1.0);
  }
  // A new track drops the levels of the old one.
  update_map_track_cache(cache, {points, 2}, ovm_zoomed(15.2));
  EXPECT_EQ(cache.decimations, seen.size() + 1);
}

TEST(MapOverlayTrackCache, ZoomingThroughNewLevelsPassesOverTheFixesOncePerBand) {
  const std::vector<LonLat> points = ovm_laps();
  const MapTrackRequest request{points, 1};
  OvmFrames frames;
  MapOverlayCache& cache = frames.cache;
  // Zoom, then the passes over the fixes made so far: a pinch through new levels about one
  // spot reads the fixes once; a zoom into the next band of levels reads them again, and the
  // finest zooms, with no finer base to make them from, read them for every level.
  const std::vector<std::pair<double, std::uint64_t>> steps{
      {15.2, 1}, {15.5, 1}, {14.1, 1}, {14.6, 1}, {15.8, 1}, {16.3, 2},
      {17.4, 2}, {15.0, 3}, {20.3, 3}, {20.6, 3}, {15.2, 3}};
  for (const auto& [zoom, base_builds] : steps) {
    SCOPED_TRACE(::testing::Message() << "zoom " << zoom);
    frames.settle(request, ovm_zoomed(zoom));
    EXPECT_EQ(cache.base_builds, base_builds);
    EXPECT_LE(ovm_farthest_fix(points, cache.track, ovm_zoomed(zoom)), 1.0);
  }
  // A new highlight keeps the base; new colours make another.
  MapTrackRequest highlighted = request;
  highlighted.highlight = std::pair<std::size_t, std::size_t>(600, 1200);
  update_map_track_cache(cache, highlighted, ovm_zoomed(15.3));
  EXPECT_EQ(cache.base_builds, 3u);
  EXPECT_LE(ovm_farthest_fix(std::vector<LonLat>(points.begin() + 600, points.begin() + 1200),
                             cache.stretch, ovm_zoomed(15.3)),
            1.0);
  frames.settle(highlighted, ovm_zoomed(15.6));
  EXPECT_EQ(cache.base_builds, 3u);
  const std::vector<double> values(points.size(), 1.0);
  update_map_track_cache(cache, {points, 1, values, 0.0, 2.0}, ovm_zoomed(15.6));
  EXPECT_EQ(cache.base_builds, 4u);
}

TEST(MapOverlayTrackCache, NewLevelsAreMadeOffTheFrameWhileTheNearestIsScaledToTheView) {
  const std::vector<LonLat> points = ovm_laps();
  std::vector<double> values;
  for (std::size_t i = 0; i < points.size(); ++i) values.push_back(std::sin(0.05 * i));
  MapTrackRequest coloured{points, 1, values, -1.0, 1.0};
  coloured.highlight = std::pair<std::size_t, std::size_t>(1200, 1800);
  for (const MapTrackRequest& request : {MapTrackRequest{points, 1}, coloured}) {
    SCOPED_TRACE(::testing::Message() << "coloured " << !request.values.empty());
    OvmFrames frames;
    MapOverlayCache& cache = frames.cache;
    // The first layers are made on the frame: there is nothing else to show.
    frames.settle(request, ovm_zoomed(15.2));
    EXPECT_EQ(cache.frame_decimations, 1u);
    // A pinch in and out through new eighths of a level.
    const std::vector<double> zooms{15.33, 15.46, 15.58, 15.71, 15.08, 14.96};
    for (std::size_t k = 0; k < zooms.size(); ++k) {
      SCOPED_TRACE(::testing::Message() << "zoom " << zooms[k]);
      const MapTrackView view = ovm_zoomed(zooms[k]);
      update_map_track_cache(cache, request, view);
      // The frame of the zoom decimates nothing: it draws the level before, scaled, where the
      // track is, while a job makes the new one.
      EXPECT_EQ(cache.frame_decimations, 1u);
      ASSERT_TRUE(cache.level_job.has_value());
      EXPECT_NE(cache.grid_px, map_grid_world_px(view.world_px));
      EXPECT_LE(ovm_farthest_fix(points, cache.track, view), 1.0);
      // Once it lands the frame it wakes draws the full decimation of the view's grid.
      frames.settle(request, view);
      EXPECT_EQ(cache.frame_decimations, 1u);
      EXPECT_EQ(cache.decimations, k + 2);
      MapOverlayCache fresh;
      update_map_track_cache(fresh, request, view);
      EXPECT_EQ(cache.grid_px, fresh.grid_px);
      EXPECT_EQ(cache.track.cells, fresh.track.cells);
      EXPECT_EQ(cache.track.screen, fresh.track.screen);
      EXPECT_EQ(cache.stretch.cells, fresh.stretch.cells);
      EXPECT_EQ(cache.stretch.screen, fresh.stretch.screen);
      EXPECT_LE(ovm_farthest_fix(points, cache.track, view), 1.0);
    }
  }
}

}  // namespace
}  // namespace vexo
