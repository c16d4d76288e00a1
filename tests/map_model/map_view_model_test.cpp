// The map view's rules without drawing: the car at the cursor and its heading, the fit of the
// view to the track, the selected lap's highlight, the colour scale and the two-click placement
// of a gate or a split line.
#include "map_model/map_view_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace vexo {
namespace {

constexpr double kMvmNan = std::numeric_limits<double>::quiet_NaN();

// A map whose track passes through the given [lat, lon] fixes at the given times.
GpsMapState mvm_map(const std::vector<LatLon>& fixes, const std::vector<double>& times) {
  GpsMapState map;
  for (const LatLon& f : fixes) {
    map.track_latlon.push_back(f);
    map.track_points.push_back({f[1], f[0]});
  }
  map.track_times = times;
  return map;
}

// Six fixes heading due east along the equator, then two due north, one per second.
GpsMapState mvm_east_then_north() {
  return mvm_map({{0.0, 1.0},
                  {0.0, 1.1},
                  {0.0, 1.2},
                  {0.0, 1.3},
                  {0.0, 1.4},
                  {0.0, 1.5},
                  {0.1, 1.5},
                  {0.2, 1.5}},
                 {0, 1, 2, 3, 4, 5, 6, 7});
}

TEST(MapViewModel, NearestFixInTime) {
  const std::vector<double> times{0.0, 1.0, 2.0, 4.0};
  struct Case {
    double t;
    std::size_t count;
    std::size_t expected;
  };
  for (const Case& c :
       {Case{-1.0, 4, 0}, Case{0.0, 4, 0}, Case{0.5, 4, 0},  // a tie: earlier
        Case{0.51, 4, 1}, Case{1.0, 4, 1}, Case{3.0, 4, 2}, Case{3.1, 4, 3}, Case{4.0, 4, 3},
        Case{99.0, 4, 3}, Case{99.0, 2, 1},  // only the first samples count
        Case{kMvmNan, 4, 0}, Case{1.0, 0, 0}}) {
    SCOPED_TRACE(c.t);
    EXPECT_EQ(nearest_time_index(times, c.count, c.t), c.expected);
  }
}

TEST(MapViewModel, CarPositionAndHeadingAtTheCursor) {
  const Dataset ds;
  const GpsMapState map = mvm_east_then_north();
  const double deg = std::numbers::pi / 180.0;
  struct Case {
    double cursor;
    LonLat position;
    double heading;
  };
  // The heading spans three fixes back and three ahead of the first fix not before the cursor,
  // the window clamped to the track.
  const std::vector<Case> cases{
      {-5.0, {1.0, 0.0}, std::numbers::pi / 2.0},                      // 0 → 3: east
      {2.5, {1.2, 0.0}, std::atan2(std::cos(0.05 * deg) * 0.5, 0.1)},  // tie: earlier; 0 → 6
      {99.0, {1.5, 0.2}, std::atan2(std::cos(0.1 * deg) * 0.1, 0.2)},  // 4 → 7
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cursor);
    const CarOnTrack car = car_on_track(map, ds, c.cursor);
    EXPECT_TRUE(car.known);
    EXPECT_EQ(car.position, c.position);
    ASSERT_TRUE(car.heading);
    EXPECT_NEAR(*car.heading, c.heading, 1e-9);
  }

  // Fewer than seven fixes: the first and last of the clamped window. Off the equator the
  // east–west step shrinks with the cosine of the latitude.
  const GpsMapState short_track =
      mvm_map({{60.0, 10.0}, {60.0, 10.0}, {60.001, 10.001}}, {0, 1, 2});
  const CarOnTrack car = car_on_track(short_track, ds, 1.0);
  ASSERT_TRUE(car.heading);
  EXPECT_NEAR(*car.heading, std::atan2(std::cos(60.0005 * std::numbers::pi / 180.0), 1.0), 1e-9);

  // Standing still, or drawn as a dot: no heading; no track: no car.
  const GpsMapState still = mvm_map({{45.0, 5.0}, {45.0, 5.0}, {45.0, 5.0}}, {0, 1, 2});
  EXPECT_TRUE(car_on_track(still, ds, 1.0).known);
  EXPECT_FALSE(car_on_track(still, ds, 1.0).heading);
  GpsMapState dot = mvm_east_then_north();
  dot.settings.map_car = false;
  EXPECT_FALSE(car_on_track(dot, ds, 1.0).heading);
  EXPECT_TRUE(car_on_track(dot, ds, 1.0).known);
  const CarOnTrack none = car_on_track(GpsMapState{}, ds, 1.0);
  EXPECT_FALSE(none.known);
  EXPECT_FALSE(none.heading);
}

TEST(MapViewModel, SlipTurnsTheHeadingByItsCalibratedDegrees) {
  Dataset ds;
  ds.time = {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0};
  Channel slip;
  slip.name = "fus_slip";
  // Its own axis: the sample nearest to the cursor at 4.6 s is the one at 5 s.
  slip.time = SharedTime{{0.0, 4.0, 5.0, 6.0}};
  slip.values = {0.0, 1.0, 2.5, kMvmNan};
  slip.cal = ChannelCal{2.0, 0.0, "deg"};
  ds.channels.push_back(slip);
  Channel yaw;
  yaw.name = "imu:yaw";
  yaw.values = Samples(8, 30.0);
  ds.channels.push_back(yaw);
  const double north = 0.0;
  const double deg = std::numbers::pi / 180.0;
  struct Case {
    const char* what;
    std::optional<std::string> channel;
    double sign;
    double cursor;
    double expected;
  };
  const std::vector<Case> cases{
      {"inverted", "fus_slip", -1.0, 4.6, north - 5.0 * deg},
      {"straight", "fus_slip", 1.0, 4.4, north + 2.0 * deg},
      {"missing sample", "fus_slip", 1.0, 6.5, north},
      {"absent channel", "nope", 1.0, 4.6, north},
      {"exact name only", "yaw", 1.0, 4.6, north},
      {"none chosen", std::nullopt, 1.0, 4.6, north},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Due north all along.
    GpsMapState map = mvm_map({{0.0, 1.0},
                               {0.1, 1.0},
                               {0.2, 1.0},
                               {0.3, 1.0},
                               {0.4, 1.0},
                               {0.5, 1.0},
                               {0.6, 1.0},
                               {0.7, 1.0}},
                              {0, 1, 2, 3, 4, 5, 6, 7});
    map.settings.map_slip = c.channel;
    map.settings.map_slip_sign = c.sign;
    const CarOnTrack car = car_on_track(map, ds, c.cursor);
    ASSERT_TRUE(car.heading);
    EXPECT_NEAR(*car.heading, c.expected, 1e-12);
  }
}

TEST(MapViewModel, FitZoom) {
  struct Case {
    const char* what;
    std::array<double, 4> bbox;  // lat min, lat max, lon min, lon max
    double w;
    double h;
    double zoom;
  };
  const std::vector<Case> cases{
      {"one point", {45.0, 45.0, 5.0, 5.0}, 800, 600, 18.0},
      {"wide", {45.0, 45.0, 5.0, 5.0 + 360.0 / 8192.0}, 512, 512, 13.765534746362977},
      {"tall", {45.0, 45.01, 5.0, 5.001}, 800, 600, 15.62993680758908},
      {"tiny area", {45.0, 45.01, 5.0, 5.001}, 10, 10, 12.635583370730224},
      {"the world", {-80.0, 80.0, -180.0, 180.0}, 800, 600, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto zoom = fit_zoom(c.bbox, c.w, c.h);
    ASSERT_TRUE(zoom);
    EXPECT_NEAR(*zoom, c.zoom, 1e-9);
  }
  EXPECT_FALSE(fit_zoom(MapTrack{}.bbox, 800, 600));
  EXPECT_FALSE(fit_zoom({45.0, kMvmNan, 5.0, 5.0}, 800, 600));
  EXPECT_FALSE(fit_zoom({45.0, 45.0, 5.0, 5.0}, kMvmNan, kMvmNan));
}

TEST(MapViewModel, LapHighlight) {
  std::vector<double> times;
  for (int i = 0; i <= 100; ++i) times.push_back(i);  // 100 s: a margin of 0.5 s
  using Range = std::optional<std::pair<std::size_t, std::size_t>>;
  struct Case {
    std::optional<std::pair<double, double>> lap;
    Range expected;
  };
  const std::vector<Case> cases{
      {std::nullopt, std::nullopt},
      {std::pair{0.0, 100.0}, std::nullopt},
      {std::pair{0.5, 99.5}, std::nullopt},  // within the margin at both ends
      {std::pair{-10.0, 200.0}, std::nullopt},
      {std::pair{0.6, 99.5}, Range{{1, 100}}},
      {std::pair{0.0, 99.4}, Range{{0, 100}}},
      {std::pair{10.0, 20.0}, Range{{10, 21}}},
      {std::pair{10.5, 11.0}, std::nullopt},  // a single fix
      {std::pair{10.2, 10.7}, std::nullopt},  // none
      {std::pair{20.0, 10.0}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lap ? c.lap->first : -1.0);
    EXPECT_EQ(lap_highlight(times, c.lap), c.expected);
  }
  EXPECT_EQ(lap_highlight({}, std::pair{1.0, 2.0}), std::nullopt);
}

TEST(MapViewModel, ColourScaleHasAHighEndAboveTheLow) {
  struct Case {
    bool automatic;
    double auto_lo, auto_hi, lo, hi;
    std::pair<double, double> expected;
  };
  for (const Case& c :
       {Case{true, 2.0, 8.0, -1.0, 1.0, {2.0, 8.0}}, Case{false, 2.0, 8.0, -1.0, 1.0, {-1.0, 1.0}},
        Case{false, 2.0, 8.0, 5.0, 5.0, {5.0, 6.0}}, Case{false, 2.0, 8.0, 5.0, 3.0, {5.0, 6.0}},
        Case{true, 4.0, 4.0, 0.0, 1.0, {4.0, 5.0}}}) {
    GpsMapState map;
    map.settings.map_color_auto = c.automatic;
    map.color_auto_lo = c.auto_lo;
    map.color_auto_hi = c.auto_hi;
    map.settings.map_color_lo = c.lo;
    map.settings.map_color_hi = c.hi;
    EXPECT_EQ(map_color_scale(map), c.expected);
  }
}

TEST(MapViewModel, TwoClicksPlaceAGateOrASplitLine) {
  const LatLon first{45.0, 5.0};
  const LatLon second{45.1, 5.1};
  GpsMapState map;
  apply_map_click(map, first);  // nothing armed
  EXPECT_FALSE(map.pending_gate_point);
  EXPECT_FALSE(map.pending_split_point);

  // Both armed: the clicks serve the gate, the split waits.
  map.placing_gate = true;
  map.placing_split = true;
  apply_map_click(map, first);
  EXPECT_EQ(map.pending_gate_point, first);
  EXPECT_FALSE(map.placed_gate);
  apply_map_click(map, second);
  EXPECT_EQ(map.placed_gate, (GateConfig{first, second}));
  EXPECT_FALSE(map.pending_gate_point);
  EXPECT_FALSE(map.placing_gate);
  EXPECT_FALSE(map.pending_split_point);
  EXPECT_TRUE(map.placing_split);

  apply_map_click(map, second);
  apply_map_click(map, first);
  EXPECT_EQ(map.placed_split, (Seg{second, first}));
  EXPECT_FALSE(map.placing_split);
  EXPECT_FALSE(map.pending_split_point);
}

TEST(MapViewModel, EscapeEndsAPlacementAndTheNextClickPlacesNothing) {
  for (const bool gate : {true, false}) {
    SCOPED_TRACE(gate);
    GpsMapState map;
    (gate ? map.placing_gate : map.placing_split) = true;
    apply_map_click(map, {45.0, 5.0});
    cancel_map_placement(map);
    EXPECT_FALSE(map.placing_gate);
    EXPECT_FALSE(map.placing_split);
    EXPECT_FALSE(map.pending_gate_point);
    EXPECT_FALSE(map.pending_split_point);
    apply_map_click(map, {45.1, 5.1});
    EXPECT_FALSE(map.pending_gate_point);
    EXPECT_FALSE(map.pending_split_point);
    EXPECT_FALSE(map.placed_gate);
    EXPECT_FALSE(map.placed_split);
  }
}

}  // namespace
}  // namespace vexo
