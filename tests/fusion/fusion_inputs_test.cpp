// The filters read every input at the session's sample numbers: whatever time base or length
// its channel has, an input comes out as long as the session's time base, and no sample
// outside the channel is made up.
#include "fusion/fusion_inputs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vexo::fusion {
namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

Channel channel_of(std::string name, std::vector<double> values, SharedTime time = {}) {
  Channel ch;
  ch.name = std::move(name);
  ch.values = Samples(values.begin(), values.end());
  ch.time = std::move(time);
  return ch;
}

// Session times 0, 0.1, … 0.5.
Dataset session_with(std::vector<Channel> channels) {
  Dataset ds;
  ds.time = Samples{0.0, 0.1, 0.2, 0.3, 0.4, 0.5};
  ds.channels = std::move(channels);
  return ds;
}

void expect_series(const Series& got, const std::vector<double>& want) {
  ASSERT_TRUE(got.has_value());
  ASSERT_EQ(got->size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (std::isnan(want[i])) {
      EXPECT_TRUE(std::isnan((*got)[i])) << "sample " << i;
    } else {
      EXPECT_NEAR((*got)[i], want[i], 1e-12) << "sample " << i;
    }
  }
}

TEST(FusionInputs, ChannelsAreFoundByTheirExactNameOnly) {
  Dataset ds = session_with({channel_of("log:ax", {1, 2, 3, 4, 5, 6})});
  EXPECT_FALSE(resolve_input(ds, InputRef{std::nullopt, 1.0}));
  EXPECT_FALSE(resolve_input(ds, InputRef{"ax", 1.0}));
  EXPECT_TRUE(resolve_input(ds, InputRef{"log:ax", 1.0}));
}

TEST(FusionInputs, RawValuesTimesTheFactorWithoutCalibration) {
  Channel ch = channel_of("ax", {1, 2, 3, 4, 5, 6});
  ch.cal = ChannelCal{10.0, 3.0, "g"};
  const Dataset ds = session_with({ch});
  expect_series(resolve_imu_input(ds, InputRef{"ax", -1.0}, FilterNone{}),
                {-1, -2, -3, -4, -5, -6});
}

// Lengths that differ from the time base: cut to it, or absent past the channel's end (0 for
// an IMU input, NaN for a GPS one), and a prefilter only over a channel that pairs whole.
TEST(FusionInputs, ChannelsOnTheSessionTimesOfAnotherLength) {
  const Filter mean = FilterMovingAverage{250.0};
  const Dataset ds =
      session_with({channel_of("long", {0, 0, 6, 0, 0, 0, 9}), channel_of("short", {1, 2, 3}),
                    channel_of("whole", {0, 0, 6, 0, 0, 0})});
  expect_series(resolve_imu_input(ds, InputRef{"long", 1.0}, mean), {0, 0, 6, 0, 0, 0});
  expect_series(resolve_imu_input(ds, InputRef{"short", 1.0}, FilterNone{}), {1, 2, 3, 0, 0, 0});
  expect_series(resolve_input(ds, InputRef{"short", 1.0}), {1, 2, 3, kNone, kNone, kNone});
  expect_series(resolve_imu_input(ds, InputRef{"whole", 1.0}, mean), {0, 2, 2, 2, 0, 0});
}

// An IMU channel of its own rate is interpolated between its samples; a GPS channel holds
// each fix until the next, and its last for one more of its steps.
TEST(FusionInputs, ChannelsOnTheirOwnTimes) {
  const SharedTime own = Samples{0.05, 0.25, 0.45};
  const Dataset ds =
      session_with({channel_of("gyro", {1, 3, 5}, own), channel_of("lat", {10, 20, 30}, own),
                    channel_of("gps_valid", {1, 0, 1}, own)});
  expect_series(resolve_imu_input(ds, InputRef{"gyro", 2.0}, FilterNone{}), {0, 3, 5, 7, 9, 0});
  expect_series(resolve_input(ds, InputRef{"lat", 1.0}), {kNone, 10, 10, 20, 20, 30});
  const FusionInputs in = resolve_fusion_inputs(ds, FusionConfig{});
  expect_series(in.gps.valid, {kNone, 1, 1, 0, 0, 1});
  EXPECT_EQ(in.t.size(), 6u);
}

TEST(FusionInputs, APrefilterRunsOverTheChannelsOwnTimes) {
  // A spike on a 20 Hz channel, averaged over its neighbours before it is read at 10 Hz.
  const SharedTime own = Samples{0.0, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.4, 0.45, 0.5};
  const Dataset ds = session_with({channel_of("az", {0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0}, own)});
  expect_series(resolve_imu_input(ds, InputRef{"az", 1.0}, FilterMovingAverage{120.0}),
                {0, 0, 1, 0, 0, 0});
}

}  // namespace
}  // namespace vexo::fusion
