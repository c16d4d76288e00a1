// The single-antenna mode's output channels from smoothed states: where they are NaN, and the
// wraps of the yaw, the sideslip and the gyro-only roll.

#include "fusion_mono/mono_channels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fusion_mono/mono_core.h"
#include "mono_test_session.h"

namespace vexo::fusion {
namespace {

// Builds a state turned about the vertical axis only, so roll and pitch stay zero. The quaternion
// takes the half angle with its scalar part last: 180° gives about (0, 0, 1, 0).
NominalState heading_state(double yaw_deg, Vec3 v = Vec3::Zero()) {
  NominalState x;
  const double h = yaw_deg * kMonoDegToRad / 2;
  x.q = Quat{0, 0, std::sin(h), std::cos(h)};
  x.v = v;
  return x;
}

// Returns a reference into the caller's vector, so that vector must outlive it. A missing name
// records a non-fatal failure and yields an empty channel, which is static so that the reference
// stays valid after the return.
const Channel& named(const std::vector<Channel>& channels, const std::string& name) {
  for (const Channel& c : channels) {
    if (c.name == name) return c;
  }
  static const Channel none;
  ADD_FAILURE() << "no " << name;
  return none;
}

// The order counts as well as the names: the first test compares this list with the output index
// by index.
const std::vector<std::string> kChannelNames = {
    "fused_lat",      "fused_lon",    "fused_alt",   "fused_vn",   "fused_ve",
    "fused_vd",       "fused_roll",   "fused_pitch", "fused_yaw",  "fused_beta",
    "fused_yaw_rate", "fused_a_long", "fused_a_lat", "fused_speed"};

TEST(MonoChannels, NaNBeforeTheStartAndWithoutNeighbours) {
  // Start sample 2 of 8; t[5] = t[3], so sample 4 has no central difference.
  const std::vector<double> t{0, 0.1, 0.2, 0.3, 0.4, 0.3, 0.6, 0.7};
  // Six states cover samples 2 to 7, so xs[k] belongs to sample k + 2.
  std::vector<NominalState> xs(6, heading_state(10, Vec3(5, 1, 0)));
  const MonoOrigin origin = mono_origin(0.8, 0.1, 100);
  const std::vector<Channel> out = build_mono_channels(xs, origin, t, 2, std::nullopt, true);
  ASSERT_EQ(out.size(), kChannelNames.size());
  for (std::size_t c = 0; c < out.size(); ++c) {
    const Channel& ch = out[c];
    EXPECT_EQ(ch.name, kChannelNames[c]);
    EXPECT_TRUE(ch.is_virtual);
    ASSERT_EQ(ch.values.size(), t.size());
    EXPECT_TRUE(std::isnan(ch.values[0]) && std::isnan(ch.values[1])) << ch.name;
    // Sample 3 lies between samples 2 and 4, 0.2 s apart, so even the differenced channels have a
    // value here.
    EXPECT_FALSE(std::isnan(ch.values[3])) << ch.name;
  }
  for (const char* name : {"fused_yaw_rate", "fused_a_long", "fused_a_lat"}) {
    const Channel& ch = named(out, name);
    EXPECT_TRUE(std::isnan(ch.values[2])) << name << " at the first state";
    EXPECT_TRUE(std::isnan(ch.values[4])) << name << " at a repeated time stamp";
    EXPECT_TRUE(std::isnan(ch.values[7])) << name << " at the last state";
  }
}

TEST(MonoChannels, YawSideslipAndRollConventions) {
  const std::vector<double> t{0, 0.1, 0.2, 0.3, 0.4};
  std::vector<NominalState> xs = {heading_state(177, Vec3(0.8, 0, 0)), heading_state(179),
                                  heading_state(-179), heading_state(-177),
                                  heading_state(-90, Vec3(0, -2, 0))};
  // The same roll gyro bias in every state; the gyro-only roll must subtract it from wx before
  // integrating.
  for (NominalState& x : xs) x.bg = Vec3(0.02, 0, 0);
  const std::vector<double> wx(5, 0.1);
  const MonoOrigin origin = mono_origin(0.8, 0.1, 100);
  const std::vector<Channel> out = build_mono_channels(xs, origin, t, 0, wx, true);
  EXPECT_EQ(named(out, "fused_beta").values[0], 0.0);           // 0.8 m/s: too slow for a sideslip
  EXPECT_NEAR(named(out, "fused_beta").values[4], 0.0, 1e-12);  // heading west, going west
  // Yaw is written as a positive compass angle, so a heading of -90° comes out as 270°.
  EXPECT_NEAR(named(out, "fused_yaw").values[4], 270.0, 1e-9);
  // 177 → 179 → -179: a 4° turn over 0.2 s.
  EXPECT_NEAR(named(out, "fused_yaw_rate").values[1], 20.0, 1e-9);
  // The neighbours here are 179° and -177°. Their plain difference of -356° must wrap to 4° before
  // it is divided by 0.2 s, or the rate would be -1780°/s.
  EXPECT_NEAR(named(out, "fused_yaw_rate").values[2], 20.0, 1e-9);
  // Gyro-only roll: 0 at the start, then (0.1 - 0.02) rad/s integrated.
  const Samples& roll = named(out, "fused_roll").values;
  EXPECT_EQ(roll[0], 0.0);
  // 0.08 rad/s over 0.4 s is 0.032 rad, about 1.83°.
  EXPECT_NEAR(roll[4], 0.4 * 0.08 * 57.29577951308232, 1e-9);
  // Without it, the filter's roll (level here).
  const std::vector<Channel> filter_roll = build_mono_channels(xs, origin, t, 0, wx, false);
  EXPECT_EQ(named(filter_roll, "fused_roll").values[4], 0.0);
}

TEST(MonoChannels, StartAtTheThirdLastSampleGivesOneYawRate) {
  mono_test::Session s = mono_test::drive({{0.1, 0.0, 0.2}}, 10.0, 1);
  // Zero latitudes count as no fix, so the run can only start at sample 7, which leaves states for
  // samples 7, 8 and 9.
  for (std::size_t i = 0; i < 7; ++i) (*s.gps.lat)[i] = 0.0;
  const MonoRun run = run_mono(s.inputs(), FusionConfig{});
  ASSERT_EQ(run.start, 7u);
  ASSERT_EQ(run.channels.size(), 14u);
  const Samples& rate = named(run.channels, "fused_yaw_rate").values;
  int finite = 0;
  for (double v : rate) finite += std::isfinite(v) ? 1 : 0;
  // A central difference needs a state on both sides, and only sample 8 has that.
  EXPECT_EQ(finite, 1);
  EXPECT_TRUE(std::isfinite(rate[8]));
  // One sample fewer and the mode gives nothing.
  (*s.gps.lat)[7] = 0.0;
  // The start would now be sample 8, and two states leave no sample with both neighbours.
  EXPECT_TRUE(run_mono(s.inputs(), FusionConfig{}).channels.empty());
}

TEST(MonoChannels, NoHeightAtTheOriginStillPlacesTheCar) {
  mono_test::Session s = mono_test::drive({{2.0, 0.0, 0.0}}, 10.0);
  s.gps.alt.reset();
  const MonoRun run = run_mono(s.inputs(), FusionConfig{});
  ASSERT_EQ(run.channels.size(), 14u);
  const double lat = named(run.channels, "fused_lat").values[150];
  // The input latitude is in radians and the output in degrees; 1e-5° is about 1.1 m on the
  // ground.
  EXPECT_NEAR(lat, (*s.gps.lat)[150] * 57.29577951308232, 1e-5);
  EXPECT_TRUE(std::isfinite(named(run.channels, "fused_lon").values[150]));
  // Without any GPS height the altitude is left NaN rather than filled with a made-up value, while
  // latitude and longitude stay usable.
  EXPECT_TRUE(std::isnan(named(run.channels, "fused_alt").values[150]));
}

TEST(MonoChannels, AnImuGapDoesNotVoidTheRest) {
  // The two gaps hit different sensors on adjacent samples. A NaN that entered the integrated
  // state would carry into every later sample, so finite values at sample 150 show that it was
  // kept out.
  mono_test::Session s = mono_test::drive({{2.0, 0.0, 0.0}}, 10.0);
  (*s.imu.ax)[50] = std::numeric_limits<double>::quiet_NaN();
  (*s.imu.wz)[51] = std::numeric_limits<double>::quiet_NaN();
  const MonoRun run = run_mono(s.inputs(), FusionConfig{});
  ASSERT_EQ(run.channels.size(), 14u);
  for (const Channel& ch : run.channels) {
    EXPECT_TRUE(std::isfinite(ch.values[150])) << ch.name;
  }
}

}  // namespace
}  // namespace vexo::fusion
