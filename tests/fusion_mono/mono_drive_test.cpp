// The single-antenna mode on the simulated drive against its truth, and with the receiver's
// gaps: no course, no height, fixes on their own times.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fusion/attitude.h"
#include "fusion_mono/mono_antenna.h"
#include "testing/simulated_drive.h"

namespace vexo::fusion {
namespace {

constexpr double kDegPerRad = 57.29577951308232;

struct MonoDriveRun {
  testing::SimulatedDrive drive;
  std::vector<Channel> out;
  const Samples& operator[](const std::string& name) const {
    for (const Channel& c : out) {
      if (c.name == name) return c.values;
    }
    static const Samples none;
    ADD_FAILURE() << "no " << name;
    return none;
  }
};

MonoDriveRun run_drive(testing::DriveOptions options) {
  options.gravity = testing::SimGravity::Flat9_80665;
  MonoDriveRun r{testing::simulate_drive(options), {}};
  FusionConfig config = r.drive.config;
  config.mode = FusionMode::MonoAntenna;
  r.out = fuse_mono_antenna(r.drive.session, config);
  return r;
}

// RMS of `error(i)` over the samples where `take(i)` holds and the error is finite; the
// number of samples taken goes to `count`.
template <class Error, class Take>
double rms(std::size_t n, Error error, Take take, std::size_t& count) {
  double sum = 0;
  count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!take(i)) continue;
    const double e = error(i);
    if (!std::isfinite(e)) continue;
    sum += e * e;
    ++count;
  }
  return count ? std::sqrt(sum / static_cast<double>(count)) : NAN;
}

TEST(MonoDrive, FollowsTheTruth) {
  const MonoDriveRun r = run_drive({});
  ASSERT_EQ(r.out.size(), 14u);
  const testing::DriveTruth& truth = r.drive.truth;
  const std::size_t n = truth.t.size();
  const auto always = [](std::size_t) { return true; };
  const auto corners = [&](std::size_t i) { return bool(truth.cornering[i]); };
  std::size_t count = 0;
  const double yaw = rms(
      n, [&](std::size_t i) { return wrap_pi(r["fused_yaw"][i] / kDegPerRad - truth.yaw[i]); },
      always, count);
  EXPECT_GT(count, n * 9 / 10);
  EXPECT_LE(yaw * kDegPerRad, 1.5);
  const double beta = rms(
      n, [&](std::size_t i) { return r["fused_beta"][i] - truth.beta[i] * kDegPerRad; }, corners,
      count);
  EXPECT_GT(count, n / 10);
  EXPECT_LE(beta, 1.0);
  const double a_lat = rms(
      n, [&](std::size_t i) { return r["fused_a_lat"][i] - truth.a_lat[i]; }, always, count);
  EXPECT_LE(a_lat, 0.3);
  RecordProperty("yaw_rms_deg", std::to_string(yaw * kDegPerRad));
  RecordProperty("beta_rms_deg", std::to_string(beta));
  RecordProperty("a_lat_rms", std::to_string(a_lat));
}

TEST(MonoDrive, ReceiverGapsGiveFiniteBoundedChannels) {
  struct Case {
    const char* what;
    testing::DriveOptions options;
    double speed_m_s, position_m;  // largest errors after the first 10 s
  };
  Case cases[] = {{"no course", {}, 0.5, 2.0},
                  {"no course, setting off south-east", {}, 0.5, 2.0},
                  {"no altitude", {}, 0.5, 2.0},
                  {"GPS on its own times", {}, 0.5, 2.0}};
  cases[0].options.with_course = false;
  cases[1].options.with_course = false;
  cases[1].options.start_course_deg = 135;
  cases[2].options.with_altitude = false;
  cases[3].options.gps_own_times = true;
  for (const Case& c : cases) {
    const MonoDriveRun r = run_drive(c.options);
    ASSERT_EQ(r.out.size(), 14u) << c.what;
    const testing::DriveTruth& truth = r.drive.truth;
    const std::size_t n = truth.t.size();
    // Past the first fix and short of the last sample, where every channel has a value.
    std::size_t first = 0;
    while (first < n && std::isnan(r["fused_speed"][first])) ++first;
    ASSERT_LT(first, n / 10) << c.what;
    for (const Channel& ch : r.out) {
      const bool height = ch.name == "fused_alt";
      for (std::size_t i = first + 1; i + 1 < n; ++i) {
        const double v = ch.values[i];
        if (height && !c.options.with_altitude) {
          ASSERT_TRUE(std::isnan(v)) << c.what << " " << ch.name << " " << i;
          continue;
        }
        ASSERT_TRUE(std::isfinite(v)) << c.what << " " << ch.name << " " << i;
        ASSERT_LT(std::abs(v), 1e4) << c.what << " " << ch.name << " " << i;
      }
    }
    // Without a course the heading at the start is the first stretch's direction; the
    // filter then finds the car's motion from the fixes and the road's constraints.
    double speed_error = 0, position_error = 0, yaw_square = 0;
    std::size_t yaws = 0;
    for (std::size_t i = first + 1000; i + 1 < n; ++i) {
      speed_error = std::max(speed_error,
                             std::abs(r["fused_speed"][i] - std::hypot(truth.vn[i], truth.ve[i])));
      const double dn = (r["fused_lat"][i] / kDegPerRad - truth.lat[i]) * 6.37e6;
      const double de =
          (r["fused_lon"][i] / kDegPerRad - truth.lon[i]) * 6.37e6 * std::cos(truth.lat[i]);
      position_error = std::max(position_error, std::hypot(dn, de));
      const double yaw = wrap_pi(r["fused_yaw"][i] / kDegPerRad - truth.yaw[i]) * kDegPerRad;
      yaw_square += yaw * yaw;
      ++yaws;
    }
    EXPECT_LT(std::sqrt(yaw_square / static_cast<double>(yaws)), 2.0) << c.what;
    EXPECT_LT(speed_error, c.speed_m_s) << c.what;
    EXPECT_LT(position_error, c.position_m) << c.what;
  }
}

}  // namespace
}  // namespace vexo::fusion
