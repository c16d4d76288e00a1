// The track-frame georeference: where points land for known rotations, scales and origins
// (checked against the textbook lengths of a degree on WGS84), the clamp at the poles, the
// exact channel names, the written channels and their time base, storing twice or beside a
// recorded pair, and the pairing of pos_x and pos_y when they are not on the same times.
#include "analysis/track_georeference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testing/samples_compare.h"

namespace vexo {
namespace {

constexpr double kTgeoA = 6378137.0;

Channel tgeo_channel(std::string name, std::vector<double> values,
                     std::optional<std::vector<double>> time = std::nullopt) {
  Channel ch;
  ch.name = std::move(name);
  ch.values = to_samples(values);
  if (time) ch.time = to_samples(*time);
  return ch;
}

// Stores the georeferenced channels as the session does with them.
std::optional<TrackGeoreference> tgeo_store(Dataset& ds, const GeoTransform& transform) {
  std::optional<GeoreferencedTrack> track = georeference_track(ds, transform);
  if (!track) return std::nullopt;
  set_computed_channel(ds, "gps_lat", std::move(track->lat), track->times, "°");
  set_computed_channel(ds, "gps_lng", std::move(track->lng), std::move(track->times), "°");
  return track->outcome;
}

// A track frame session on the dataset's time base (0.1 s a sample).
Dataset tgeo_session(std::vector<double> xs, std::vector<double> ys,
                     const std::string& prefix = "") {
  Dataset ds;
  for (std::size_t i = 0; i < std::max(xs.size(), ys.size()); ++i) ds.time.push_back(0.1 * i);
  ds.channels.push_back(tgeo_channel(prefix + "pos_x", std::move(xs)));
  ds.channels.push_back(tgeo_channel(prefix + "pos_y", std::move(ys)));
  return ds;
}

const Channel* tgeo_computed(const Dataset& ds, const std::string& name) {
  for (const Channel& ch : ds.channels) {
    if (ch.is_virtual && ch.name == name) return &ch;
  }
  return nullptr;
}

// Points at (x, y) of the track frame around a mean of (0, 0): where each one lands.
TEST(TrackGeoreference, PointsLandWhereTheTransformPutsThem) {
  struct Case {
    const char* what;
    GeoTransform transform;
    double x, y;       // the point; its mirror (−x, −y) keeps the mean at 0
    double lat, lng;   // expected landing
    double tolerance;  // degrees
  };
  // At the equator a degree spans a·π/180 m along the parallel and a·(1 − e²)·π/180 m along
  // the meridian.
  const double east_degree_0 = kTgeoA * std::numbers::pi / 180.0;
  const double north_degree_0 = kTgeoA * (1 - 0.0066943799901413165) * std::numbers::pi / 180.0;
  // Lengths of one degree at 45° from the usual series: 111132.954 − 559.822 cos 2φ +
  // 1.175 cos 4φ along the meridian, 111412.84 cos φ − 93.5 cos 3φ + 0.118 cos 5φ along the
  // parallel (good to a few decimetres).
  const double north_degree_45 = 111132.954 - 1.175;
  const double east_degree_45 = 111412.84 * std::cos(std::numbers::pi / 4) -
                                93.5 * std::cos(3 * std::numbers::pi / 4) +
                                0.118 * std::cos(5 * std::numbers::pi / 4);
  const double d = 1e-12;
  const Case cases[] = {
      {"rot 0: +x points east", {0, 20, 0, 1}, east_degree_0, 0, 0, 21, d},
      {"rot 0: +y points north", {0, 20, 0, 1}, 0, north_degree_0, 1, 20, d},
      {"rot 90: +x lands due north", {0, 20, 90, 1}, north_degree_0, 0, 1, 20, d},
      {"rot 90: +y lands due west", {0, 20, 90, 1}, 0, east_degree_0, 0, 19, d},
      {"rot -90: +x lands due south", {0, 0, -90, 1}, north_degree_0, 0, -1, 0, d},
      {"rot 180: +y points south", {0, 0, 180, 1}, 0, north_degree_0, -1, 0, d},
      {"scale 0: everything on the origin", {48.5, 2.25, 30, 0}, 1e6, -4e5, 48.5, 2.25, 0},
      {"scale 0.1 m per unit", {0, 0, 0, 0.1}, east_degree_0 * 10, 0, 0, 1, d},
      {"at 45°N a degree north", {45, 7, 0, 1}, 0, north_degree_45, 46, 7, 1e-6},
      {"at 45°N a degree east", {45, 7, 0, 1}, east_degree_45, 0, 45, 8, 1e-5},
      {"at 45°S a degree east", {-45, 7, 0, 1}, east_degree_45, 0, -45, 8, 1e-5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dataset ds = tgeo_session({c.x, -c.x}, {c.y, -c.y});
    const auto done = tgeo_store(ds, c.transform);
    ASSERT_TRUE(done);
    EXPECT_EQ(*done, (TrackGeoreference{2, false}));
    const Channel* lat = tgeo_computed(ds, "gps_lat");
    const Channel* lng = tgeo_computed(ds, "gps_lng");
    ASSERT_TRUE(lat && lng);
    ASSERT_EQ(lat->values.size(), 2u);
    ASSERT_EQ(lng->values.size(), 2u);
    EXPECT_NEAR(lat->values[0], c.lat, c.tolerance);
    EXPECT_NEAR(lng->values[0], c.lng, c.tolerance);
    // The mirror lands on the other side of the origin.
    EXPECT_NEAR(lat->values[1], 2 * c.transform.lat0 - c.lat, c.tolerance);
    EXPECT_NEAR(lng->values[1], 2 * c.transform.lon0 - c.lng, c.tolerance);
  }
}

TEST(TrackGeoreference, TheTrackIsCentredOnItsMeanPoint) {
  // Track units of 0.5 m; the mean (110, −40) lands on the origin.
  Dataset ds = tgeo_session({100, 110, 120}, {-40, -40, -40});
  ASSERT_TRUE(tgeo_store(ds, GeoTransform{0, 0, 0, 0.5}));
  const Channel& lng = *tgeo_computed(ds, "gps_lng");
  const Channel& lat = *tgeo_computed(ds, "gps_lat");
  const double five_m = 5.0 / kTgeoA * 180.0 / std::numbers::pi;
  EXPECT_NEAR(lng.values[0], -five_m, 1e-15);
  EXPECT_EQ(lng.values[1], 0.0);
  EXPECT_NEAR(lng.values[2], five_m, 1e-15);
  for (const double v : lat.values) EXPECT_EQ(v, 0.0);
}

// At a pole cos φ0 is floored at 1e-9: a metre east is an enormous but finite longitude.
TEST(TrackGeoreference, PolesGiveFiniteHugeLongitudes) {
  for (const double lat0 : {90.0, -90.0}) {
    SCOPED_TRACE(lat0);
    Dataset ds = tgeo_session({1, -1}, {0, 0});
    ASSERT_TRUE(tgeo_store(ds, GeoTransform{lat0, 5, 0, 1}));
    const Channel& lng = *tgeo_computed(ds, "gps_lng");
    const Channel& lat = *tgeo_computed(ds, "gps_lat");
    // 1 m over a parallel radius of 1e-9 · a / √(1 − e²).
    const double expected =
        1.0 / (1e-9 * kTgeoA / std::sqrt(1 - 0.0066943799901413165)) * 180.0 / std::numbers::pi;
    EXPECT_TRUE(std::isfinite(lng.values[0]));
    EXPECT_NEAR(lng.values[0] - 5, expected, expected * 1e-9);
    EXPECT_GT(lng.values[0] - 5, 1e3);
    EXPECT_NEAR(lat.values[0], lat0, 1e-12);
  }
}

TEST(TrackGeoreference, ChannelsAreComputedInDegreesOnPosXsTimeBase) {
  // pos_x on its own times: copied, cut to the shorter count.
  Dataset own;
  own.time = {0, 1, 2, 3};
  own.channels.push_back(tgeo_channel("pos_x", {0, 1, 2}, std::vector<double>{5, 6, 7}));
  own.channels.push_back(tgeo_channel("pos_y", {0, 1}, std::vector<double>{5, 6}));
  const std::uint64_t version = own.data_version;
  ASSERT_EQ(tgeo_store(own, GeoTransform{}), (TrackGeoreference{2, true}));
  EXPECT_GT(own.data_version, version);
  for (const char* name : {"gps_lat", "gps_lng"}) {
    SCOPED_TRACE(name);
    const Channel* ch = tgeo_computed(own, name);
    ASSERT_TRUE(ch);
    EXPECT_EQ(ch->values.size(), 2u);
    ASSERT_TRUE(ch->time);
    EXPECT_EQ(*ch->time, (std::vector<double>{5, 6}));
    ASSERT_TRUE(ch->cal);
    EXPECT_EQ(ch->cal->unit, "°");
    EXPECT_EQ(ch->cal->scale, 1.0);
    EXPECT_EQ(ch->cal->offset, 0.0);
  }
  EXPECT_EQ(own.channels[0].time->size(), 3u);  // pos_x itself keeps its times

  // pos_x on the dataset's times: the result too.
  Dataset shared = tgeo_session({0, 1, 2}, {0, 1, 2});
  ASSERT_EQ(tgeo_store(shared, GeoTransform{}), (TrackGeoreference{3, false}));
  EXPECT_FALSE(tgeo_computed(shared, "gps_lat")->time);
  EXPECT_FALSE(tgeo_computed(shared, "gps_lng")->time);
}

TEST(TrackGeoreference, NothingWithoutBothExactChannelsOrSamples) {
  struct Case {
    const char* what;
    Dataset ds;
  };
  Dataset x_only;
  x_only.time = {0, 1};
  x_only.channels.push_back(tgeo_channel("pos_x", {1, 2}));
  Dataset empty = tgeo_session({}, {});
  Dataset one_empty = tgeo_session({1, 2}, {});
  Dataset disjoint;
  disjoint.channels.push_back(tgeo_channel("pos_x", {1, 2}, std::vector<double>{0, 1}));
  disjoint.channels.push_back(tgeo_channel("pos_y", {1, 2}, std::vector<double>{0.5, 1.5}));
  Case cases[] = {
      {"pos_x only", x_only},
      {"merged source prefix", tgeo_session({1, 2}, {3, 4}, "car:")},
      {"upper case",
       [] {
         Dataset ds = tgeo_session({1, 2}, {3, 4});
         ds.channels[0].name = "POS_X";
         return ds;
       }()},
      {"no samples", empty},
      {"pos_y empty", one_empty},
      {"no common instant", disjoint},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Dataset before = c.ds;
    EXPECT_FALSE(tgeo_store(c.ds, GeoTransform{45, 3, 10, 0.5}));
    EXPECT_EQ(c.ds, before);
  }
}

TEST(TrackGeoreference, ApplyingAgainReplacesThePair) {
  Dataset ds = tgeo_session({-1, 1}, {0, 0});
  ASSERT_TRUE(tgeo_store(ds, GeoTransform{10, 20, 0, 1}));
  ASSERT_TRUE(tgeo_store(ds, GeoTransform{-30, 40, 0, 1}));
  EXPECT_EQ(ds.channels.size(), 4u);
  const Channel& lat = *tgeo_computed(ds, "gps_lat");
  const Channel& lng = *tgeo_computed(ds, "gps_lng");
  EXPECT_EQ(lat.values, (std::vector<double>{-30, -30}));
  EXPECT_LT(lng.values[0], 40);
  EXPECT_GT(lng.values[1], 40);
}

// The computed pair is appended after the recorded one, which name lookups still find first.
TEST(TrackGeoreference, ARecordedPairGetsAComputedPairBesideIt) {
  Dataset ds = tgeo_session({-1, 1}, {0, 0});
  ds.channels.push_back(tgeo_channel("gps_lat", {50, 50}));
  ds.channels.push_back(tgeo_channel("gps_lng", {6, 6}));
  ASSERT_TRUE(tgeo_store(ds, GeoTransform{10, 20, 0, 1}));
  ASSERT_EQ(ds.channels.size(), 6u);
  EXPECT_EQ(ds.channels[4].name, "gps_lat");
  EXPECT_TRUE(ds.channels[4].is_virtual);
  EXPECT_EQ(ds.channels[4].values, (std::vector<double>{10, 10}));
  EXPECT_EQ(find_channel(ds, "gps_lat"), 2u);
  EXPECT_EQ(ds.channels[2].values, (std::vector<double>{50, 50}));
  EXPECT_FALSE(ds.channels[2].is_virtual);
}

// A location row with x but a null y feeds pos_x only: the samples are paired by instant, not
// by index, and the result lies on the common instants.
TEST(TrackGeoreference, ChannelsOnDifferentTimesArePairedByInstant) {
  Dataset ds;
  ds.time = {0, 1};
  ds.channels.push_back(
      tgeo_channel("pos_x", {10, 20, 30, 40, 50}, std::vector<double>{0.0, 0.1, 0.2, 0.3, 0.4}));
  // y missing at 0.1 and 0.4; an extra y at 0.5 and a NaN time that pairs with nothing.
  ds.channels.push_back(
      tgeo_channel("pos_y", {1, 3, 4, 9, 6}, std::vector<double>{0.0, 0.2, 0.3, NAN, 0.5}));
  const auto done = tgeo_store(ds, GeoTransform{0, 0, 0, 1});
  ASSERT_EQ(done, (TrackGeoreference{3, true}));
  const Channel& lat = *tgeo_computed(ds, "gps_lat");
  const Channel& lng = *tgeo_computed(ds, "gps_lng");
  ASSERT_TRUE(lat.time);
  EXPECT_EQ(*lat.time, (std::vector<double>{0.0, 0.2, 0.3}));
  EXPECT_EQ(*lng.time, *lat.time);
  // Pairs (10, 1), (30, 3), (40, 4): means 80/3 and 8/3, taken over the pairs only.
  const double metre = 180.0 / std::numbers::pi / kTgeoA;
  const double lat_metre = 180.0 / std::numbers::pi / (kTgeoA * (1 - 0.0066943799901413165));
  const double xs[] = {10, 30, 40}, ys[] = {1, 3, 4};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(lng.values[k], (xs[k] - 80.0 / 3) * metre, 1e-15);
    EXPECT_NEAR(lat.values[k], (ys[k] - 8.0 / 3) * lat_metre, 1e-15);
  }
}

TEST(TrackGeoreference, ChannelsOnTheSameTimesArePairedByIndex) {
  struct Case {
    const char* what;
    Dataset ds;
    TrackGeoreference expected;
    std::optional<std::vector<double>> times;
  };
  Dataset equal_copies;
  equal_copies.channels.push_back(tgeo_channel("pos_x", {1, 2, 3}, std::vector<double>{4, 5, 6}));
  equal_copies.channels.push_back(tgeo_channel("pos_y", {1, 2}, std::vector<double>{4, 5, 7}));
  Dataset one_storage;
  one_storage.channels.push_back(tgeo_channel("pos_x", {1, 2, 3}, std::vector<double>{4, 5, 6}));
  one_storage.channels.push_back(tgeo_channel("pos_y", {1, 2, 3}));
  one_storage.channels[1].time = one_storage.channels[0].time;
  // pos_y on the dataset's times, which equal pos_x's own.
  Dataset mixed;
  mixed.time = {4, 5, 6};
  mixed.channels.push_back(tgeo_channel("pos_x", {1, 2, 3}, std::vector<double>{4, 5, 6}));
  mixed.channels.push_back(tgeo_channel("pos_y", {1, 2, 3, 4}));
  Case cases[] = {
      {"equal times, fewer y", equal_copies, {2, true}, std::vector<double>{4, 5}},
      {"one storage", one_storage, {3, false}, std::vector<double>{4, 5, 6}},
      {"dataset times equal to pos_x's", mixed, {3, true}, std::vector<double>{4, 5, 6}},
      {"both on the dataset's", tgeo_session({1, 2, 3, 4}, {1, 2, 3}), {3, true}, std::nullopt},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(tgeo_store(c.ds, GeoTransform{}), c.expected);
    const Channel& lat = *tgeo_computed(c.ds, "gps_lat");
    EXPECT_EQ(lat.values.size(), c.expected.paired);
    EXPECT_EQ(lat.time, c.times ? SharedTime(to_samples(*c.times)) : SharedTime());
  }
}

}  // namespace
}  // namespace vexo
