// The live map fed from the session each frame: compared cars and tracks, the corners and
// the lap they come from, what each cache key holds (so what rebuilds and what does not),
// a rewrite of the positions in place, the copies of the lap lines, and no map at all.

#include "session/layout/map_pane_feed.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "VexoFramework/palette.h"
#include "session/comparison/compared_labels.h"
#include "session/shell/app_state.h"
#include "session/layout/window_refresh.h"

namespace vexo {
namespace {

// A stadium of two 150 m straights and two 40 m half circles, driven at a constant speed
// per lap at 10 Hz: channels "gps_lat", "gps_lng", "speed" (km/h); laps back to back from 0.
Dataset map_feed_stadium(const std::vector<double>& durations, std::vector<Lap>& laps) {
  constexpr double kStraight = 150.0, kRadius = 40.0;
  const double perimeter = 2.0 * kStraight + 2.0 * std::numbers::pi * kRadius;
  const auto at = [&](double s) -> std::pair<double, double> {
    s = std::fmod(s, perimeter);
    const double bend = std::numbers::pi * kRadius;
    if (s < kStraight) return {s, 0.0};
    if (s < kStraight + bend) {
      const double a = (s - kStraight) / kRadius;
      return {kStraight + kRadius * std::sin(a), kRadius - kRadius * std::cos(a)};
    }
    if (s < 2 * kStraight + bend) return {kStraight - (s - kStraight - bend), 2 * kRadius};
    const double a = (s - 2 * kStraight - bend) / kRadius;
    return {-kRadius * std::sin(a), kRadius + kRadius * std::cos(a)};
  };
  Dataset ds;
  ds.source = "/logs/stadium.vbo";
  Channel lat{.name = "gps_lat"}, lng{.name = "gps_lng"}, speed{.name = "speed"};
  double start = 0.0;
  for (std::size_t k = 0; k < durations.size(); ++k) {
    const double d = durations[k];
    laps.push_back(Lap{k + 1, start, start + d, false});
    const auto samples = static_cast<std::size_t>(std::llround(d * 10.0));
    const bool last = k + 1 == durations.size();
    for (std::size_t i = 0; i < samples + (last ? 1 : 0); ++i) {
      const double f = static_cast<double>(i) / static_cast<double>(samples);
      const auto [x, y] = at(f * perimeter);
      ds.time.push_back(start + f * d);
      lat.values.push_back(45.0 + y / 110540.0);
      lng.values.push_back(5.0 + x / (111320.0 * std::cos(45.0 * std::numbers::pi / 180.0)));
      speed.values.push_back(perimeter / d * 3.6);
    }
    start += d;
  }
  ds.channels = {lat, lng, speed};
  return ds;
}

// OUT lap 40 s, complete laps of 30 s and 25 s, IN lap 35 s; the live map on the GPS pair.
AppState map_feed_state() {
  AppState s;
  std::vector<Lap> laps;
  s.loaded.session = map_feed_stadium({40, 30, 25, 35}, laps);
  s.loaded.session_laps = laps;
  s.view.map_state = new_gps_map_state(*s.loaded.session, 1, "gps_lat", "gps_lng");
  return s;
}

ComparedEntry map_feed_entry(std::size_t lap, CurveColor colour) {
  return ComparedEntry{CompareMain{}, lap, 0.0, colour};
}

// One frame's feed, from the frame's context as the application builds it.
void feed(AppState& s) {
  if (!s.view.map_state) return;
  const FrameContext frame = build_frame_context(s.loaded, s.compare, s.view, s.analysis, s.media);
  map_pane_feed(*s.view.map_state, frame, s.loaded, s.compare, s.prefs);
}

constexpr CurveColor kMapFeedRed{200, 0, 0, 255};
constexpr CurveColor kMapFeedBlue{0, 0, 200, 255};

TEST(MapPaneFeed, CompareModeOffClearsTracksAndCarsOnceThenLeavesTheTracksAlone) {
  AppState s = map_feed_state();
  s.compare.compare_mode = true;
  s.compare.compared_entries = {map_feed_entry(1, kMapFeedRed), map_feed_entry(2, kMapFeedBlue)};
  s.loaded.cursor_time = 5.0;
  feed(s);
  GpsMapState& map = *s.view.map_state;
  ASSERT_EQ(map.compare_tracks.size(), 2u);
  EXPECT_EQ(map.compare_tracks[0].color, kMapFeedRed);
  EXPECT_EQ(map.compare_tracks[1].color, kMapFeedBlue);
  EXPECT_EQ(map.compare_tracks[0].points.size(), 301u);  // 30 s at 10 Hz, both ends kept
  ASSERT_EQ(map.car_markers.size(), 2u);
  // Five seconds into each lap, both cars are on the first straight, heading east.
  for (const MapCarMarker& car : map.car_markers) {
    ASSERT_TRUE(car.heading);
    EXPECT_NEAR(*car.heading, std::numbers::pi / 2, 0.05);
  }
  EXPECT_EQ(map.car_markers[1].color, kMapFeedBlue);

  s.compare.compare_mode = false;
  feed(s);
  EXPECT_TRUE(map.compare_tracks.empty());
  EXPECT_TRUE(map.car_markers.empty());
  EXPECT_EQ(map.compare_tracks_key, "gps_lat|gps_lng");
  // Nothing is built again while the key stays: a planted track survives the next frames.
  map.compare_tracks.push_back(MapCompareTrack{{{5.0, 45.0}, {5.1, 45.1}}, kMapFeedRed});
  feed(s);
  feed(s);
  EXPECT_EQ(map.compare_tracks.size(), 1u);
}

TEST(MapPaneFeed, CornersComeFromTheLapUnderTheCursorElseTheFastestCompleteLap) {
  const struct {
    double cursor;
    double lap_start;  // of the lap whose corners are shown
    double lap_end;
  } cases[] = {
      {10.0, 70.0, 95.0},   // in the OUT lap: the fastest complete lap (25 s)
      {45.0, 40.0, 70.0},   // in the first complete lap
      {80.0, 70.0, 95.0},   // in the fastest one
      {120.0, 70.0, 95.0},  // in the IN lap
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cursor);
    AppState s = map_feed_state();
    s.view.map_state->settings.map_corners = true;
    s.loaded.cursor_time = c.cursor;
    feed(s);
    const GpsMapState& map = *s.view.map_state;
    const std::string lap = fmt::format(":{:.3f}:{:.3f}", c.lap_start, c.lap_end);
    EXPECT_TRUE(map.corners_key.starts_with("gps_lat|gps_lng|150.0:25.0:25.0|/logs/stadium.vbo"))
        << map.corners_key;
    EXPECT_TRUE(map.corners_key.ends_with(lap)) << map.corners_key;
    // The two half circles, each with the lap's speed in the cursor's colour.
    ASSERT_EQ(map.corners.size(), 2u);
    for (const MapCorner& corner : map.corners) {
      EXPECT_GE(corner.path.size(), 2u);
      ASSERT_EQ(corner.speeds.size(), 1u);
      const double kmh = 551.327 / (c.lap_end - c.lap_start) * 3.6;
      EXPECT_NEAR(corner.speeds[0].kmh, kmh, 0.5);
      const fw::Color cursor = fw::current_palette().cursor;
      EXPECT_EQ(corner.speeds[0].color, (MapColor{cursor.r, cursor.g, cursor.b, cursor.a}));
      EXPECT_TRUE(std::isfinite(corner.anchor[0]) && std::isfinite(corner.anchor[1]));
    }
    EXPECT_EQ(map.corners[0].label, "T1");
    EXPECT_NE(map.corners[0].color, map.corners[1].color);
  }
}

TEST(MapPaneFeed, MovingIntoAnotherLapRebuildsCornersAndSwitchingThemOffEmptiesTheKey) {
  AppState s = map_feed_state();
  GpsMapState& map = *s.view.map_state;
  map.settings.map_corners = true;
  s.loaded.cursor_time = 80.0;
  feed(s);
  const std::string first = map.corners_key;
  map.corners[0].label = "planted";
  s.loaded.cursor_time = 85.0;  // the same lap: nothing rebuilt
  feed(s);
  EXPECT_EQ(map.corners[0].label, "planted");
  s.loaded.cursor_time = 50.0;  // another complete lap
  feed(s);
  EXPECT_NE(map.corners_key, first);
  EXPECT_EQ(map.corners[0].label, "T1");
  map.settings.map_corners = false;
  feed(s);
  EXPECT_TRUE(map.corners.empty());
  EXPECT_TRUE(map.corners_key.empty());
}

TEST(MapPaneFeed, ComparedCornersPutTheReferenceLapFirstAndAColourChangeRebuildsOnlyTracks) {
  AppState s = map_feed_state();
  GpsMapState& map = *s.view.map_state;
  map.settings.map_corners = true;
  s.compare.compare_mode = true;
  s.compare.delta_ref_mode = DeltaRefMode::Fastest;
  // Lap 2 (30 s) ticked before lap 3 (25 s, the fastest and so the reference).
  s.compare.compared_entries = {map_feed_entry(1, kMapFeedRed), map_feed_entry(2, kMapFeedBlue)};
  feed(s);
  EXPECT_TRUE(map.corners_key.ends_with(":70.000:95.000|/logs/stadium.vbo#0:40.000:70.000"))
      << map.corners_key;
  ASSERT_FALSE(map.corners.empty());
  ASSERT_EQ(map.corners[0].speeds.size(), 2u);
  EXPECT_EQ(map.corners[0].speeds[0].color, kMapFeedBlue);
  EXPECT_GT(map.corners[0].speeds[0].kmh, map.corners[0].speeds[1].kmh);

  const std::string corners_key = map.corners_key;
  const std::string tracks_key = map.compare_tracks_key;
  map.corners[0].label = "planted";
  s.compare.compared_entries[0].colour = CurveColor{0, 160, 0, 255};
  feed(s);
  EXPECT_NE(map.compare_tracks_key, tracks_key);
  EXPECT_NE(map.compare_tracks_key.find("00a000ff"), std::string::npos) << map.compare_tracks_key;
  ASSERT_EQ(map.compare_tracks.size(), 2u);
  EXPECT_EQ(map.compare_tracks[0].color, (CurveColor{0, 160, 0, 255}));
  EXPECT_EQ(map.corners_key, corners_key);
  EXPECT_EQ(map.corners[0].label, "planted");
}

// Correcting the positions in place keeps every name, time and length: only the data
// version tells the caches that the corners and the compared tracks are stale.
TEST(MapPaneFeed, PositionsRewrittenInPlaceRebuildCornersAndComparedTracks) {
  AppState s = map_feed_state();
  GpsMapState& map = *s.view.map_state;
  map.settings.map_corners = true;
  s.compare.compare_mode = true;
  s.compare.compared_entries = {map_feed_entry(1, kMapFeedRed)};
  feed(s);
  ASSERT_EQ(map.compare_tracks.size(), 1u);
  ASSERT_FALSE(map.corners.empty());
  const double lat_before = map.compare_tracks[0].points[0][1];
  const double apex_before = map.corners[0].anchor[0];
  Dataset& ds = *s.loaded.session;
  for (double& v : ds.channels[0].values) v += 0.001;  // about 110 m north
  ++ds.data_version;
  feed(s);
  EXPECT_NEAR(map.compare_tracks[0].points[0][1], lat_before + 0.001, 1e-9);
  EXPECT_NEAR(map.corners[0].anchor[0], apex_before + 0.001, 1e-6);
}

TEST(MapPaneFeed, TheFrameGivesTheLinesAndTheSelectedLapTheFeedTheTileServers) {
  AppState s = map_feed_state();
  GpsMapState& map = *s.view.map_state;
  const GateConfig gate{{45.0, 5.0}, {45.001, 5.0}};
  s.analysis.lap_config.gate = gate;
  s.loaded.sector_lines = {Seg{{45.0, 5.001}, {45.001, 5.001}}};
  s.loaded.selected_lap = 2;
  s.prefs.user.map_tiles_plan_url = "https://127.0.0.1:8443/plan";
  feed(s);
  FrameContext frame = build_frame_context(s.loaded, s.compare, s.view, s.analysis, s.media);
  EXPECT_EQ(frame.palette, &fw::current_palette());  // the one the frame's views draw with
  EXPECT_EQ(frame.gate, gate);
  EXPECT_EQ(std::vector<Seg>(frame.split_lines.begin(), frame.split_lines.end()),
            s.loaded.sector_lines);
  ASSERT_TRUE(frame.selected_lap);
  EXPECT_EQ(*frame.selected_lap, (std::pair{70.0, 95.0}));
  EXPECT_EQ(map.tile_server_plan, "https://127.0.0.1:8443/plan");
  EXPECT_EQ(map.tile_server_satellite, "");
  // Cleared at the source, cleared on the map at the next frame.
  s.analysis.lap_config.gate.reset();
  s.loaded.sector_lines.clear();
  s.loaded.selected_lap = 9;
  s.prefs.user.map_tiles_plan_url.reset();
  feed(s);
  frame = build_frame_context(s.loaded, s.compare, s.view, s.analysis, s.media);
  EXPECT_FALSE(frame.gate);
  EXPECT_TRUE(frame.split_lines.empty());
  EXPECT_FALSE(frame.selected_lap);
  EXPECT_EQ(map.tile_server_plan, "");
}

// The feed runs every frame: a frame whose inputs all equal the last fed ones must write
// nothing, and a change to any one of them must feed the map again. The planted values show
// whether the feed wrote.
TEST(MapPaneFeed, AnUnchangedFrameWritesNothingAndAnyInputItReadsFeedsAgain) {
  const struct {
    const char* name;
    void (*change)(AppState&);
  } cases[] = {
      {"cursor", [](AppState& s) { s.loaded.cursor_time += 0.5; }},
      {"entry offset", [](AppState& s) { s.compare.compared_entries[0].time_offset = 0.2; }},
      {"entry colour", [](AppState& s) { s.compare.compared_entries[0].colour = kMapFeedBlue; }},
      {"positions rewritten", [](AppState& s) { ++s.loaded.session->data_version; }},
      {"new session", [](AppState& s) { ++s.loaded.serial; }},
      {"laps", [](AppState& s) { s.loaded.session_laps.back().end += 1.0; }},
      {"minimum lap", [](AppState& s) { s.analysis.lap_config.min_lap_s = 26.0; }},
      {"slip sign", [](AppState& s) { s.view.map_state->settings.map_slip_sign = -1.0; }},
      {"corners", [](AppState& s) { s.view.map_state->settings.map_corners = true; }},
      {"tile server", [](AppState& s) { s.prefs.user.map_tiles_satellite_url = "https://sat"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppState s = map_feed_state();
    s.compare.compare_mode = true;
    s.compare.compared_entries = {map_feed_entry(1, kMapFeedRed)};
    s.loaded.cursor_time = 5.0;
    feed(s);
    GpsMapState& map = *s.view.map_state;
    ASSERT_EQ(map.car_markers.size(), 1u);
    map.car_markers.clear();
    map.tile_server_plan = "planted";
    feed(s);
    feed(s);
    EXPECT_TRUE(map.car_markers.empty());
    EXPECT_EQ(map.tile_server_plan, "planted");
    c.change(s);
    feed(s);
    EXPECT_EQ(map.car_markers.size(), 1u);
    EXPECT_EQ(map.tile_server_plan, "");
  }
}

TEST(MapPaneFeed, WithoutALiveMapNothingIsMadeEvenInCompareMode) {
  AppState s = map_feed_state();
  s.view.map_state.reset();
  s.compare.compare_mode = true;
  s.compare.compared_entries = {map_feed_entry(1, kMapFeedRed)};
  feed(s);
  EXPECT_FALSE(s.view.map_state);
}

}  // namespace
}  // namespace vexo
