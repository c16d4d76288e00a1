// The car's place and heading at a time read from the position channels, and the track cut
// into pieces by time ranges.
#include "map_model/car_pose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace vexo {
namespace {

constexpr double kPoseNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kPoseDeg = std::numbers::pi / 180.0;

Channel pose_channel(std::string name, std::vector<double> values) {
  Channel ch;
  ch.name = std::move(name);
  ch.values = to_samples(values);
  return ch;
}

// One fix a second from 0 s: due north at 0.001° a second, then standing still from 10 s.
Dataset pose_session(const std::string& lat_name = "gps_lat",
                     const std::string& lng_name = "gps_lng") {
  Dataset ds;
  std::vector<double> lat, lng;
  for (int i = 0; i <= 20; ++i) {
    ds.time.push_back(i);
    lat.push_back(45.0 + 0.001 * std::min(i, 10));
    lng.push_back(5.0);
  }
  ds.channels = {pose_channel(lat_name, lat), pose_channel(lng_name, lng)};
  return ds;
}

TEST(CarPose, NearestSampleAtTheTime) {
  Dataset ds = pose_session();
  ds.channels[0].cal = ChannelCal{1.0, 1.0, "deg"};  // shown values are read
  struct Case {
    double t;
    double lat;
  };
  for (const Case& c : {Case{-3.0, 46.0}, Case{0.0, 46.0}, Case{2.5, 46.002},  // halfway: earlier
                        Case{2.51, 46.003}, Case{99.0, 46.01}}) {
    SCOPED_TRACE(c.t);
    const auto pose = car_pose_at(ds, "gps_lat", "gps_lng", std::nullopt, c.t);
    ASSERT_TRUE(pose);
    EXPECT_NEAR(pose->lat, c.lat, 1e-12);
    EXPECT_EQ(pose->lon, 5.0);
  }
  // Values shorter than the time base: a later time reads the last value present.
  ds.channels[1].values = {5.0, 5.5, 6.0};
  const auto pose = car_pose_at(ds, "gps_lat", "gps_lng", std::nullopt, 15.0);
  ASSERT_TRUE(pose);
  EXPECT_EQ(pose->lon, 6.0);
}

TEST(CarPose, ChannelsByExactNameElseTheBestPair) {
  const Dataset ds = pose_session();
  struct Case {
    const char* lat;
    const char* lng;
  };
  for (const Case& c :
       {Case{"gps_lat", "gps_lng"}, Case{"gps_lat", "gps_lgn"}, Case{"x", "gps_lng"}}) {
    SCOPED_TRACE(c.lng);
    const auto pose = car_pose_at(ds, c.lat, c.lng, std::nullopt, 5.0);
    ASSERT_TRUE(pose);
    EXPECT_NEAR(pose->lat, 45.005, 1e-12);
  }
  // Names that exist but are no position pair are used as given.
  Dataset other = pose_session("lat", "lon");
  EXPECT_TRUE(car_pose_at(other, "lat", "lon", std::nullopt, 5.0));
  // No pair at all to fall back on.
  EXPECT_FALSE(car_pose_at(other, "lat", "lonx", std::nullopt, 5.0));
  EXPECT_FALSE(car_pose_at(Dataset{}, "gps_lat", "gps_lng", std::nullopt, 5.0));
}

TEST(CarPose, NoPoseWithoutAUsableFix) {
  struct Case {
    double lat;
    double lng;
    bool pose;
  };
  for (const Case& c : {Case{0.0, 0.0, false}, Case{kPoseNan, 5.0, false},
                        Case{45.0, kPoseNan, false}, Case{0.0, 5.0, true}, Case{45.0, 0.0, true}}) {
    SCOPED_TRACE(std::to_string(c.lat) + " " + std::to_string(c.lng));
    Dataset ds = pose_session();
    ds.channels[0].values[3] = c.lat;
    ds.channels[1].values[3] = c.lng;
    EXPECT_EQ(car_pose_at(ds, "gps_lat", "gps_lng", std::nullopt, 3.0).has_value(), c.pose);
  }
}

TEST(CarPose, HeadingFromThreeSamplesBackAndAhead) {
  Dataset ds = pose_session();
  ds.channels.push_back(pose_channel("fus_slip", std::vector<double>(21, 5.0)));
  ds.channels.back().values[6] = kPoseNan;
  struct Case {
    const char* what;
    double t;
    std::optional<SlipInput> slip;
    std::optional<double> heading;
  };
  const std::vector<Case> cases{
      {"north", 4.0, std::nullopt, 0.0},
      {"slip inverted", 4.0, SlipInput{"fus_slip", -1.0}, -5.0 * kPoseDeg},
      {"slip", 4.0, SlipInput{"fus_slip", 1.0}, 5.0 * kPoseDeg},
      {"slip channel absent", 4.0, SlipInput{"slip", -1.0}, 0.0},
      {"slip sample missing", 6.0, SlipInput{"fus_slip", -1.0}, 0.0},
      {"clamped at the start", 0.0, std::nullopt, 0.0},
      {"standing still", 16.0, SlipInput{"fus_slip", 1.0}, std::nullopt},  // 13 → 19
      {"clamped at the end", 99.0, std::nullopt, std::nullopt},            // 17 → 20
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto pose = car_pose_at(ds, "gps_lat", "gps_lng", c.slip, c.t);
    ASSERT_TRUE(pose);
    ASSERT_EQ(pose->heading.has_value(), c.heading.has_value());
    if (c.heading) EXPECT_NEAR(*pose->heading, *c.heading, 1e-12);
  }

  // Heading east along a parallel, where a degree of longitude is shorter than one of latitude.
  Dataset east = pose_session();
  for (std::size_t i = 0; i < east.time.size(); ++i) {
    east.channels[0].values[i] = 60.0 + 0.001 * static_cast<double>(i);
    east.channels[1].values[i] = 5.0 + 0.001 * static_cast<double>(i);
  }
  const auto pose = car_pose_at(east, "gps_lat", "gps_lng", std::nullopt, 10.0);
  ASSERT_TRUE(pose && pose->heading);
  EXPECT_NEAR(*pose->heading, std::atan2(std::cos(60.010 * kPoseDeg), 1.0), 1e-9);

  // A single time sample: a position without heading.
  Dataset single;
  single.time = {0.0};
  single.channels = {pose_channel("gps_lat", {45.0}), pose_channel("gps_lng", {5.0})};
  const auto lone = car_pose_at(single, "gps_lat", "gps_lng", std::nullopt, 0.0);
  ASSERT_TRUE(lone);
  EXPECT_FALSE(lone->heading);
}

TEST(TrackPieces, PointsWithinEachRange) {
  Dataset ds;
  std::vector<double> lat, lng;
  for (int i = 0; i <= 40; ++i) {
    ds.time.push_back(i);
    lat.push_back(45.0);
    lng.push_back(5.0 + 0.001 * i);
  }
  lat[25] = kPoseNan;  // not a fix: absent from every piece
  ds.channels = {pose_channel("gps_lat", lat), pose_channel("gps_lng", lng)};
  const auto seconds = [](const std::vector<LonLat>& piece) {
    std::vector<int> out;
    for (const LonLat& p : piece) out.push_back(static_cast<int>(std::lround((p[0] - 5.0) * 1e3)));
    return out;
  };
  const auto pieces = track_pieces(ds, "gps_lat", "gps_lng",
                                   {{10.0, 20.0},
                                    {20.0, 30.0},
                                    {20.5, 20.7},
                                    {30.0, 10.0},
                                    {38.5, 99.0},
                                    {-5.0, 0.0},
                                    {50.0, 60.0}});
  ASSERT_EQ(pieces.size(), 7u);
  EXPECT_EQ(seconds(pieces[0]), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
  EXPECT_EQ(seconds(pieces[1]), (std::vector<int>{20, 21, 22, 23, 24, 26, 27, 28, 29, 30}));
  EXPECT_TRUE(pieces[2].empty());
  EXPECT_TRUE(pieces[3].empty());  // ends before it starts
  EXPECT_EQ(seconds(pieces[4]), (std::vector<int>{39, 40}));
  EXPECT_EQ(seconds(pieces[5]), (std::vector<int>{0}));
  EXPECT_TRUE(pieces[6].empty());
  EXPECT_EQ(pieces[0].front()[1], 45.0);  // [lon, lat]

  EXPECT_TRUE(track_pieces(ds, "gps_lat", "gps_lng", {}).empty());
  // No track under these names: one empty piece per range.
  const auto none = track_pieces(ds, "lat", "lng", {{0.0, 40.0}, {1.0, 2.0}});
  ASSERT_EQ(none.size(), 2u);
  EXPECT_TRUE(none[0].empty() && none[1].empty());
}

}  // namespace
}  // namespace vexo
