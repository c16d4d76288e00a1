// Distance travelled: the speed channel integrated (which one, calibration, backward steps,
// NaN carried), the haversine sum over the best GPS pair, and sessions with neither.
#include "analysis/distance_series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "testing/samples_compare.h"

namespace vexo {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

Channel channel(std::string name, std::vector<double> values,
                std::optional<std::vector<double>> time = std::nullopt) {
  Channel ch;
  ch.name = std::move(name);
  ch.values = to_samples(values);
  if (time) ch.time = to_samples(*time);
  return ch;
}

TEST(DistanceSeries, SpeedChannelIsIntegratedInKmh) {
  Dataset ds;
  ds.time = {0.0, 0.1, 0.2, 0.1};  // the last step goes backwards
  ds.channels.push_back(channel("gps_speed_kmh", {36, 72, 72, 72}));
  const auto d = compute_distance_series(ds);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->time, ds.time);
  ASSERT_EQ(d->distance.size(), 4u);
  EXPECT_DOUBLE_EQ(d->distance[0], 0.0);
  EXPECT_DOUBLE_EQ(d->distance[1], 1.5);
  EXPECT_DOUBLE_EQ(d->distance[2], 3.5);
  EXPECT_DOUBLE_EQ(d->distance[3], 3.5);
}

TEST(DistanceSeries, WhichSpeedChannel) {
  // gps_speed_kmh wins over speed; a merged "src:speed" is found by its base name.
  Dataset ds;
  ds.time = {0.0, 1.0};
  ds.channels.push_back(channel("speed", {3.6, 3.6}));
  ds.channels.push_back(channel("gps_speed_kmh", {7.2, 7.2}));
  EXPECT_DOUBLE_EQ(compute_distance_series(ds)->distance[1], 2.0);
  ds.channels = {channel("logger:speed", {36, 36})};
  EXPECT_DOUBLE_EQ(compute_distance_series(ds)->distance[1], 10.0);
  // Neither fus_speed_kmh nor speed_kmh counts, and without positions there is nothing.
  ds.channels = {channel("fus_speed_kmh", {36, 36}), channel("speed_kmh", {36, 36})};
  EXPECT_FALSE(compute_distance_series(ds));
  ds.channels.clear();
  EXPECT_FALSE(compute_distance_series(ds));
}

TEST(DistanceSeries, CalibrationOwnTimeBaseAndShortLists) {
  Dataset ds;
  ds.time = {0.0, 1.0, 2.0};
  Channel speed = channel("speed", {1.0, 1.0, 1.0, 1.0}, std::vector<double>{0.0, 2.0});
  speed.cal = ChannelCal{3.6, 0.0, "km/h"};  // m/s made km/h
  ds.channels.push_back(speed);
  const auto d = compute_distance_series(ds);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->time, (std::vector<double>{0.0, 2.0}));  // the shorter of time and values
  EXPECT_DOUBLE_EQ(d->distance[1], 2.0);

  ds.channels[0] = channel("speed", {50.0});
  EXPECT_EQ(compute_distance_series(ds)->distance, std::vector<double>{0.0});
  ds.channels[0] = channel("speed", {});
  const auto empty = compute_distance_series(ds);
  ASSERT_TRUE(empty);  // lists, not nothing
  EXPECT_TRUE(empty->distance.empty());
  EXPECT_TRUE(empty->time.empty());
}

TEST(DistanceSeries, NanSpeedCarriesForward) {
  Dataset ds;
  ds.time = {0, 1, 2, 3, 4};
  ds.channels.push_back(channel("speed", {36, 36, kNan, 36, 36}));
  const auto d = compute_distance_series(ds);
  ASSERT_TRUE(d);
  EXPECT_DOUBLE_EQ(d->distance[1], 10.0);
  for (std::size_t i = 2; i < 5; ++i) EXPECT_TRUE(std::isnan(d->distance[i])) << i;
}

TEST(DistanceSeries, PositionsByHaversine) {
  Dataset ds;
  ds.time = {0.0, 1.0, 2.0};
  ds.channels.push_back(channel("gps_lat", {0.0, 0.0, 0.0}));
  ds.channels.push_back(channel("gps_lng", {0.0, 0.001}));  // shorter: pairs end there
  const auto d = compute_distance_series(ds);
  ASSERT_TRUE(d);
  ASSERT_EQ(d->distance.size(), 2u);
  EXPECT_EQ(d->time, (std::vector<double>{0.0, 1.0}));
  // π × 12,742 km × 0.001 / 360
  EXPECT_NEAR(d->distance[1], 111.2, 0.05);
  EXPECT_NEAR(d->distance[1], M_PI * 12742000.0 * 0.001 / 360.0, 1e-6);
}

TEST(DistanceSeries, PositionsFromTheBestPairWithTheirCalibration) {
  Dataset ds;
  ds.time = {0.0, 1.0};
  // The RTK-corrected pair is preferred; its latitudes are stored in tenths of a degree.
  ds.channels.push_back(channel("gps_lat", {0.0, 1.0}));
  ds.channels.push_back(channel("gps_lng", {0.0, 0.0}));
  Channel lat = channel("gps_rtk_lat", {0.0, 10.0});
  lat.cal = ChannelCal{0.1, 0.0, "deg"};
  ds.channels.push_back(lat);
  ds.channels.push_back(channel("gps_rtk_lng", {0.0, 0.0}));
  const auto d = compute_distance_series(ds);
  ASSERT_TRUE(d);
  EXPECT_NEAR(d->distance[1], M_PI * 12742000.0 / 360.0, 1e-6);  // one degree along a meridian
}

}  // namespace
}  // namespace vexo
