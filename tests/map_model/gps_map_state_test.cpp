// The map's record: its track built from the position channels (which fixes are kept, on
// which time axis, with which colour values), the colour scale, the slip channel it picks and
// the position pair it follows.
#include "map_model/gps_map_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "testing/samples_compare.h"

namespace vexo {
namespace {

constexpr double kGmsNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kGmsInf = std::numeric_limits<double>::infinity();

Channel gms_channel(std::string name, std::vector<double> values, SharedTime time = {}) {
  Channel ch;
  ch.name = std::move(name);
  ch.values = to_samples(values);
  ch.time = std::move(time);
  return ch;
}

// A session on the times 0, 1, 2, … with the given position channels.
Dataset gms_session(std::vector<double> lat, std::vector<double> lng,
                    const std::string& lat_name = "gps_lat",
                    const std::string& lng_name = "gps_lng") {
  Dataset ds;
  for (std::size_t i = 0; i < lat.size(); ++i) ds.time.push_back(static_cast<double>(i));
  ds.channels.push_back(gms_channel(lat_name, std::move(lat)));
  ds.channels.push_back(gms_channel(lng_name, std::move(lng)));
  return ds;
}

void gms_expect_infinite_box(const std::array<double, 4>& bbox) {
  EXPECT_EQ(bbox, (std::array<double, 4>{kGmsInf, -kGmsInf, kGmsInf, -kGmsInf}));
}

TEST(GpsMapTrack, WithoutItsChannelsAMapHasNoTrackAndTheUnitScale) {
  // The names are looked up exactly: a prefixed pair is not the plain one. (These are no
  // position pair either, so there is no best pair to draw instead.)
  const Dataset ds = gms_session({45.0, 45.1}, {5.0, 5.1}, "box:lat", "box:lng");
  for (const auto& [lat, lng] :
       {std::pair{"lat", "lng"}, {"box:lat", "nope"}, {"nope", "box:lng"}}) {
    SCOPED_TRACE(std::string(lat) + " " + lng);
    GpsMapState map = new_gps_map_state(ds, 7, lat, lng);
    EXPECT_EQ(map.id_salt, 7u);
    EXPECT_EQ(map.settings.map_lat, lat);
    EXPECT_EQ(map.settings.map_lng, lng);
    EXPECT_TRUE(map.track_points.empty());
    EXPECT_TRUE(map.track_latlon.empty());
    EXPECT_TRUE(map.track_times.empty());
    EXPECT_TRUE(map.track_values.empty());
    gms_expect_infinite_box(map.bbox);
    EXPECT_EQ(map.center, (LonLat{0.0, 0.0}));
    EXPECT_EQ(map.color_auto_lo, 0.0);
    EXPECT_EQ(map.color_auto_hi, 1.0);
    EXPECT_EQ(map.settings.map_color_lo, 0.0);
    EXPECT_EQ(map.settings.map_color_hi, 1.0);
    EXPECT_FALSE(map.fitted);
    EXPECT_TRUE(map.open);
    EXPECT_TRUE(map.settings.map_car);
    EXPECT_FALSE(map.settings.map_gps_manual);
    EXPECT_EQ(map.settings.map_background, MapBackground::Plan);
  }
  GpsMapState found = new_gps_map_state(ds, 0, "box:lat", "box:lng");
  EXPECT_EQ(found.track_points.size(), 2u);
  EXPECT_DOUBLE_EQ(found.center[0], 5.05);
  EXPECT_DOUBLE_EQ(found.center[1], 45.05);
}

TEST(GpsMapTrack, OnlyUsableAndValidFixesAreKept) {
  struct Row {
    double lat;
    double lng;
    double valid;  // the validity sample; rows past `valid_count` have none
    bool kept;
  };
  const std::vector<Row> rows{
      {45.0, 5.0, 1.0, true},     {0.0, 0.0, 1.0, false},  // no fix yet
      {0.0, 5.0, 1.0, true},                               // on the equator only
      {45.0, 0.0, 1.0, true},     {90.5, 5.0, 1.0, false},
      {-90.0, -180.0, 1.0, true}, {45.0, 180.5, 1.0, false},
      {kGmsNan, 5.0, 1.0, false}, {45.0, kGmsInf, 1.0, false},
      {46.0, 6.0, 0.5, true},  // the threshold itself is valid
      {46.0, 6.0, 0.49, false},   {46.0, 6.0, kGmsNan, false},
      {46.0, 6.0, 0.0, true},  // beyond the validity channel: invalid whatever it says
  };
  const std::size_t valid_count = rows.size() - 1;
  std::vector<double> lat, lng, valid;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    lat.push_back(rows[i].lat);
    lng.push_back(rows[i].lng);
    if (i < valid_count) valid.push_back(rows[i].valid);
  }
  Dataset ds = gms_session(lat, lng);
  // Found by the prefix rule, as a merged source names it.
  ds.channels.push_back(gms_channel("vbox:gps_valid", valid));

  const MapTrack track = build_map_track(ds, "gps_lat", "gps_lng", std::nullopt);
  std::vector<double> expected_times;
  for (std::size_t i = 0; i < valid_count; ++i) {
    if (rows[i].kept) expected_times.push_back(static_cast<double>(i));
  }
  EXPECT_EQ(track.times, expected_times);
  ASSERT_EQ(track.points.size(), expected_times.size());
  ASSERT_EQ(track.latlon.size(), expected_times.size());
  EXPECT_TRUE(track.values.empty());
  for (std::size_t j = 0; j < expected_times.size(); ++j) {
    const Row& row = rows[static_cast<std::size_t>(expected_times[j])];
    EXPECT_EQ(track.points[j], (LonLat{row.lng, row.lat}));
    EXPECT_EQ(track.latlon[j], (LatLon{row.lat, row.lng}));
  }
  EXPECT_EQ(track.bbox, (std::array<double, 4>{-90.0, 46.0, -180.0, 6.0}));

  // Without a validity channel the last row counts like any other.
  ds.channels.pop_back();
  const MapTrack unchecked = build_map_track(ds, "gps_lat", "gps_lng", std::nullopt);
  EXPECT_EQ(unchecked.times.back(), static_cast<double>(rows.size() - 1));
}

TEST(GpsMapTrack, PositionsAreCalibratedOnTheLatitudeAxis) {
  Dataset ds;
  ds.time = {0.0, 1.0, 2.0, 3.0, 4.0};
  // The latitude has its own axis at 2 Hz; the longitude lies on the session's at 1 Hz and
  // is carried over to it. Raw values in micro-degrees, as some loggers store them.
  Channel lat = gms_channel("gps_lat", {45e6, 45.5e6, 46e6, 46.5e6}, {1.0, 1.5, 2.0, 2.5});
  lat.cal = ChannelCal{1e-6, 0.0, "deg"};
  Channel lng = gms_channel("gps_lng", {0.0, 10.0, 20.0, 30.0, 40.0});
  lng.cal = ChannelCal{0.5, 1.0, "deg"};
  ds.channels = {lat, lng};
  const MapTrack track = build_map_track(ds, "gps_lat", "gps_lng", std::nullopt);
  EXPECT_EQ(track.times, (std::vector<double>{1.0, 1.5, 2.0, 2.5}));
  ASSERT_EQ(track.latlon.size(), 4u);
  const std::vector<LatLon> expected{{45.0, 6.0}, {45.5, 8.5}, {46.0, 11.0}, {46.5, 13.5}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_DOUBLE_EQ(track.latlon[i][0], expected[i][0]);
    EXPECT_DOUBLE_EQ(track.latlon[i][1], expected[i][1]);
  }
  // Positions outside the longitude's time span have no value and are no fixes.
  ds.channels[0].time = SharedTime{{-1.0, 1.0, 2.0, 5.0}};
  EXPECT_EQ(build_map_track(ds, "gps_lat", "gps_lng", std::nullopt).times,
            (std::vector<double>{1.0, 2.0}));
}

TEST(GpsMapTrack, ChannelValuesAreTheStoredOnesOnTheirOwnAxis) {
  Dataset ds;
  ds.time = {0.0, 1.0, 2.0};
  const SharedTime own{0.0, 2.0};
  Channel shared = gms_channel("a", {1.0, 2.0, 3.0, 4.0});  // longer than the session's axis
  shared.cal = ChannelCal{2.0, 1.0, ""};
  ds.channels = {shared, gms_channel("b", {10.0, 30.0}, own)};
  // The session's own axis: every stored value, calibrated, nothing resampled or cut.
  EXPECT_EQ(channel_values_at_times(ds, ds.time, 0), (std::vector<double>{3.0, 5.0, 7.0, 9.0}));
  // The very storage of the channel's axis: as stored.
  EXPECT_EQ(channel_values_at_times(ds, *ds.channels[1].time, 1),
            (std::vector<double>{10.0, 30.0}));
  // An equal copy of the times is another axis: resampled, to the same values here.
  EXPECT_EQ(channel_values_at_times(ds, std::vector<double>{0.0, 2.0}, 1),
            (std::vector<double>{10.0, 30.0}));
  EXPECT_EQ(channel_values_at_times(ds, ds.time, 1), (std::vector<double>{10.0, 20.0, 30.0}));
  EXPECT_TRUE(channel_values_at_times(ds, ds.time, 9).empty());
}

TEST(GpsMapTrack, ColourIsResampledThenFilteredAndSetsTheAutomaticScale) {
  // Fixes at 2 Hz; the colour channel steps from 0 to 10 between 1 s and 2 s on its own 1 Hz
  // axis and carries a 1 s moving average. Averaged on the fixes' axis, the fix at 1 s sees
  // 0, 0 and 5 (mean 1.67); averaged on the colour's own axis first, it would read 0.
  Dataset ds;
  for (int i = 0; i <= 8; ++i) ds.time.push_back(i * 0.5);
  ds.channels.push_back(gms_channel("gps_lat", std::vector<double>(9, 45.0)));
  ds.channels.push_back(gms_channel("gps_lng", {5.0, 5.1, 5.2, 5.3, 5.4, 5.5, 5.6, 5.7, 5.8}));
  Channel colour = gms_channel("speed", {0.0, 0.0, 10.0, 10.0, 10.0}, {0.0, 1.0, 2.0, 3.0, 4.0});
  colour.cal = ChannelCal{2.0, 0.0, "km/h"};
  colour.filter = FilterMovingAverage{1000.0};
  ds.channels.push_back(colour);

  GpsMapState map = new_gps_map_state(ds, 0, "gps_lat", "gps_lng");
  EXPECT_TRUE(map.track_values.empty());
  map.settings.map_color = "speed";
  map.fitted = true;
  const std::uint64_t version = map.track_version;
  refresh_map_track(map, ds);
  EXPECT_FALSE(map.fitted);
  EXPECT_GT(map.track_version, version);
  ASSERT_EQ(map.track_values.size(), 9u);
  EXPECT_NEAR(map.track_values[2], 2.0 * 5.0 / 3.0, 1e-9);
  EXPECT_NEAR(map.track_values[3], 2.0 * 5.0, 1e-9);
  EXPECT_NEAR(map.track_values[4], 2.0 * 25.0 / 3.0, 1e-9);
  EXPECT_EQ(map.color_auto_lo, 0.0);
  EXPECT_EQ(map.color_auto_hi, 20.0);
  EXPECT_EQ(map.settings.map_color_lo, 0.0);
  EXPECT_EQ(map.settings.map_color_hi, 20.0);

  // A user's scale stays; the automatic one is still worked out.
  map.settings.map_color_auto = false;
  map.settings.map_color_lo = -3.0;
  map.settings.map_color_hi = 3.0;
  ds.channels[2].filter = FilterNone{};
  refresh_map_track(map, ds);
  EXPECT_EQ(map.settings.map_color_lo, -3.0);
  EXPECT_EQ(map.settings.map_color_hi, 3.0);
  EXPECT_EQ(map.color_auto_hi, 20.0);
  EXPECT_EQ(map.track_values[2], 0.0);  // plain interpolation
  EXPECT_NEAR(map.track_values[4], 2.0 * 10.0, 1e-9);
}

TEST(GpsMapTrack, ColourWithoutARangeGivesTheUnitScale) {
  struct Case {
    const char* what;
    std::vector<double> values;  // on the fixes' axis
    std::vector<double> expected;
  };
  const std::vector<Case> cases{
      {"constant", {7.0, 7.0, 7.0}, {7.0, 7.0, 7.0}},
      {"no finite value", {kGmsNan, kGmsInf, kGmsNan}, {kGmsNan, kGmsInf, kGmsNan}},
      {"shorter than the track", {7.0}, {7.0, kGmsNan, kGmsNan}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dataset ds = gms_session({45.0, 45.1, 45.2}, {5.0, 5.1, 5.2});
    ds.channels.push_back(gms_channel("c", c.values));
    GpsMapState map = new_gps_map_state(ds, 0, "gps_lat", "gps_lng");
    map.settings.map_color = "c";
    map.color_auto_lo = 4.0;
    map.settings.map_color_lo = 4.0;
    refresh_map_track(map, ds);
    ASSERT_EQ(map.track_values.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      if (std::isnan(c.expected[i])) {
        EXPECT_TRUE(std::isnan(map.track_values[i]));
      } else {
        EXPECT_EQ(map.track_values[i], c.expected[i]);
      }
    }
    EXPECT_EQ(map.color_auto_lo, 0.0);
    EXPECT_EQ(map.color_auto_hi, 1.0);
    EXPECT_EQ(map.settings.map_color_lo, 0.0);
    EXPECT_EQ(map.settings.map_color_hi, 1.0);
  }
  // A colour channel that is not in the session gives no values at all.
  Dataset ds = gms_session({45.0, 45.1}, {5.0, 5.1});
  EXPECT_TRUE(build_map_track(ds, "gps_lat", "gps_lng", "absent").values.empty());
}

TEST(GpsMapTrack, AnEmptiedTrackKeepsTheCentre) {
  Dataset ds = gms_session({45.0, 47.0}, {5.0, 7.0});
  GpsMapState map = new_gps_map_state(ds, 0, "gps_lat", "gps_lng");
  EXPECT_EQ(map.center, (LonLat{6.0, 46.0}));
  ds.channels[0].values = {0.0, 0.0};
  ds.channels[1].values = {0.0, 0.0};
  refresh_map_track(map, ds);
  EXPECT_TRUE(map.track_points.empty());
  gms_expect_infinite_box(map.bbox);
  EXPECT_EQ(map.center, (LonLat{6.0, 46.0}));
}

TEST(GpsMapState, SlipChannelChoice) {
  struct Case {
    std::vector<std::string> channels;
    std::optional<std::string> slip;
    double sign;
  };
  const std::vector<Case> cases{
      {{"fused_beta", "fus_slip"}, "fus_slip", -1.0},
      {{"fused_beta"}, "fused_beta", 1.0},
      {{"imu:fus_slip", "fused_beta"}, "imu:fus_slip", -1.0},  // the prefix rule
      {{"imu:fused_beta"}, "imu:fused_beta", 1.0},
      {{"fus_slip_x", "beta"}, std::nullopt, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channels.front());
    Dataset ds = gms_session({45.0}, {5.0});
    for (const auto& name : c.channels) ds.channels.push_back(gms_channel(name, {1.0}));
    const GpsMapState map = new_gps_map_state_auto(ds, 0);
    EXPECT_EQ(map.settings.map_slip, c.slip);
    EXPECT_EQ(map.settings.map_slip_sign, c.sign);
  }
}

TEST(GpsMapState, FollowsTheBestPositionPairUnlessChosenByHand) {
  Dataset ds = gms_session({45.0, 45.1}, {5.0, 5.1});
  GpsMapState map = new_gps_map_state_auto(ds, 0);
  EXPECT_EQ(map.settings.map_lat, "gps_lat");
  map.fitted = true;
  std::uint64_t version = map.track_version;
  set_map_position_channels(map, ds);  // the same pair: nothing to rebuild
  EXPECT_EQ(map.track_version, version);
  EXPECT_TRUE(map.fitted);

  // RTK-corrected channels come in: the map moves to them and rebuilds.
  ds.channels.push_back(gms_channel("gps_rtk_lat", {46.0, 46.1}));
  ds.channels.push_back(gms_channel("gps_rtk_lng", {6.0, 6.1}));
  GpsMapState manual = map;
  manual.settings.map_gps_manual = true;
  set_map_position_channels(map, ds);
  EXPECT_EQ(map.settings.map_lat, "gps_rtk_lat");
  EXPECT_EQ(map.settings.map_lng, "gps_rtk_lng");
  EXPECT_GT(map.track_version, version);
  EXPECT_FALSE(map.fitted);
  ASSERT_EQ(map.track_latlon.size(), 2u);
  EXPECT_EQ(map.track_latlon[0], (LatLon{46.0, 6.0}));

  // Channels chosen by hand stay.
  version = manual.track_version;
  set_map_position_channels(manual, ds);
  EXPECT_EQ(manual.settings.map_lat, "gps_lat");
  EXPECT_EQ(manual.track_version, version);

  // A session without any pair leaves the names alone.
  Dataset bare = gms_session({45.0}, {5.0}, "lat", "lon");
  GpsMapState kept = new_gps_map_state(bare, 0, "lat", "lon");
  set_map_position_channels(kept, bare);
  EXPECT_EQ(kept.settings.map_lat, "lat");
  EXPECT_EQ(kept.track_points.size(), 1u);
  // Nor is the fall-back pair taken when the session has none.
  EXPECT_EQ(new_gps_map_state_auto(bare, 0).settings.map_lat, "gps_lat");
}

// Channels picked by hand on another file stay chosen (they are saved and shown as they are),
// but a data set without them draws its best pair, and follows that pair when it moves; a data
// set that has them draws them again.
TEST(GpsMapState, AHandChoiceTheDataSetLacksDrawsItsBestPair) {
  const Dataset other = gms_session({45.0, 45.1}, {5.0, 5.1}, "GPS Latitude", "GPS Longitude");
  GpsMapState map = new_gps_map_state(other, 0, "GPS Latitude", "GPS Longitude");
  map.settings.map_gps_manual = true;
  ASSERT_EQ(map.track_points.size(), 2u);

  Dataset sample = gms_session({46.0, 46.1, 46.2}, {6.0, 6.1, 6.2});
  refresh_map_track(map, sample);
  EXPECT_EQ(map.settings.map_lat, "GPS Latitude");
  EXPECT_EQ(map.settings.map_lng, "GPS Longitude");
  EXPECT_TRUE(map.settings.map_gps_manual);
  EXPECT_EQ(map_position_pair(map, sample),
            (std::pair<std::string, std::string>{"gps_lat", "gps_lng"}));
  ASSERT_EQ(map.track_latlon.size(), 3u);
  EXPECT_EQ(map.track_latlon[0], (LatLon{46.0, 6.0}));

  map.fitted = true;
  std::uint64_t version = map.track_version;
  set_map_position_channels(map, sample);  // the pair drawn has not moved
  EXPECT_EQ(map.track_version, version);
  EXPECT_TRUE(map.fitted);

  sample.channels.push_back(gms_channel("gps_rtk_lat", {47.0, 47.1, 47.2}));
  sample.channels.push_back(gms_channel("gps_rtk_lng", {7.0, 7.1, 7.2}));
  set_map_position_channels(map, sample);
  EXPECT_EQ(map.settings.map_lat, "GPS Latitude");
  EXPECT_GT(map.track_version, version);
  ASSERT_EQ(map.track_latlon.size(), 3u);
  EXPECT_EQ(map.track_latlon[0], (LatLon{47.0, 7.0}));

  // Back on a file that has the chosen channels, they are drawn again.
  version = map.track_version;
  set_map_position_channels(map, other);
  EXPECT_GT(map.track_version, version);
  ASSERT_EQ(map.track_latlon.size(), 2u);
  EXPECT_EQ(map.track_latlon[0], (LatLon{45.0, 5.0}));
}

}  // namespace
}  // namespace vexo
