// The simulated drive the filters are checked against: its IMU integrates back to its truth,
// it drives what the filters must cope with, it repeats with its seed, and its GPS channels
// have the time bases asked for.

#include "testing/simulated_drive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "fusion/attitude.h"

namespace vexo::testing {
namespace {

using fusion::Mat3;
using fusion::Quat;
using fusion::Vec3;

constexpr double kSimDeg = M_PI / 180.0;

const Channel& sim_channel(const Dataset& ds, const std::string& name) {
  const auto i = find_channel_exact(ds, name);
  EXPECT_TRUE(i.has_value()) << name;
  return ds.channels.at(i.value_or(0));
}

// A plain strapdown in the NED mechanization the navigation filter uses (Earth and transport
// rates, Coriolis and normal gravity on the ellipsoid; none of them on the flat Earth), with
// the specific force rotated at the interval's mid attitude. A wrong sign in any of the terms
// the generator adds costs tenths of a degree and of a m/s within the minute.
struct SimStrapdownErrors {
  double position = 0, velocity = 0, attitude_deg = 0;
};

SimStrapdownErrors sim_strapdown_errors(const DriveOptions& o) {
  const SimulatedDrive d = simulate_drive(o);
  const Dataset& ds = d.session;
  const DriveTruth& tr = d.truth;
  const Channel* f[3] = {&sim_channel(ds, "acc_x"), &sim_channel(ds, "acc_y"),
                         &sim_channel(ds, "acc_z")};
  const Channel* w[3] = {&sim_channel(ds, "gyr_x"), &sim_channel(ds, "gyr_y"),
                         &sim_channel(ds, "gyr_z")};
  const bool ellipsoid = o.gravity == SimGravity::Wgs84Normal;
  const double flat_g = o.gravity == SimGravity::Flat9_81 ? 9.81 : 9.80665;
  constexpr double e2 = 0.0066943799901413165, omega = 7.2921151467e-5;

  Quat q = fusion::euler_quat(tr.roll[0], tr.pitch[0], tr.yaw[0]);
  Vec3 v(tr.vn[0], tr.ve[0], tr.vd[0]);
  double lat = tr.lat[0], lon = tr.lon[0], h = tr.alt[0];
  SimStrapdownErrors worst;
  for (std::size_t i = 1; i < ds.time.size(); ++i) {
    const double dt = ds.time[i] - ds.time[i - 1];
    const Vec3 wb(w[0]->values[i] * kSimDeg, w[1]->values[i] * kSimDeg, w[2]->values[i] * kSimDeg);
    const Vec3 fb(f[0]->values[i], f[1]->values[i], f[2]->values[i]);
    const double s = std::sin(lat);
    const double rm = 6335439.3272928195 / std::pow(1 - e2 * s * s, 1.5) + h;
    const double rn = 6378137.0 / std::sqrt(1 - e2 * s * s) + h;
    Vec3 w_ie = Vec3::Zero(), w_en = Vec3::Zero();
    double g = flat_g;
    if (ellipsoid) {
      w_ie = Vec3(omega * std::cos(lat), 0, -omega * s);
      w_en = Vec3(v.y() / rn, -v.x() / rm, -v.y() * std::tan(lat) / rn);
      g = 9.7803254335 * (1 + 0.00193185265241 * s * s) / std::sqrt(1 - e2 * s * s) -
          (3.087691089e-6 - 4.397731e-9 * s * s) * h + 7.21e-13 * h * h;
    }
    const Vec3 w_in = w_ie + w_en;
    const Quat q_mid =
        fusion::rotation_quat(-w_in * (dt / 2)) * q * fusion::rotation_quat(wb * (dt / 2));
    q = fusion::rotation_quat(-w_in * dt) * q * fusion::rotation_quat(wb * dt);
    const Vec3 v_new = v + (fusion::rotation_matrix(q_mid) * fb + Vec3(0, 0, g) -
                            fusion::skew(2 * w_ie + w_en) * v) *
                               dt;
    // Latitude and longitude on the flat Earth too: its drive lies in the tangent plane at
    // the start, which rises above the ellipsoid by d²/2R (5 cm in the minute), far below the
    // errors a wrong term would make.
    const Vec3 v_mid = (v + v_new) / 2;
    v = v_new;
    lat += v_mid.x() / rm * dt;
    lon += v_mid.y() / (rn * std::cos(lat)) * dt;
    h -= v_mid.z() * dt;

    const double dn = (lat - tr.lat[i]) * rm, de = (lon - tr.lon[i]) * rn * std::cos(lat);
    worst.position = std::max(worst.position, std::hypot(dn, de, h - tr.alt[i]));
    worst.velocity = std::max(worst.velocity, (v - Vec3(tr.vn[i], tr.ve[i], tr.vd[i])).norm());
    const Mat3 truth =
        fusion::rotation_matrix(fusion::euler_quat(tr.roll[i], tr.pitch[i], tr.yaw[i]));
    const double c = ((truth.transpose() * fusion::rotation_matrix(q)).trace() - 1) / 2;
    worst.attitude_deg =
        std::max(worst.attitude_deg, std::acos(std::clamp(c, -1.0, 1.0)) / kSimDeg);
  }
  return worst;
}

// Bounds a few times the errors of the integration itself (3 to 5 cm, 2 mm/s, 0.0003°).
TEST(SimulatedDrive, PerfectImuIntegratesBackToTheTruth) {
  for (const SimGravity gravity :
       {SimGravity::Wgs84Normal, SimGravity::Flat9_80665, SimGravity::Flat9_81}) {
    DriveOptions o;
    o.gravity = gravity;
    o.accel_bias = o.gyro_bias = {0, 0, 0};
    o.accel_noise = o.gyro_noise = 0;
    const SimStrapdownErrors e = sim_strapdown_errors(o);
    SCOPED_TRACE(static_cast<int>(gravity));
    EXPECT_LT(e.position, 0.1);
    EXPECT_LT(e.velocity, 0.01);
    EXPECT_LT(e.attitude_deg, 0.002);
  }
}

TEST(SimulatedDrive, DrivesTheSpeedsCornersAndSideslipOfACircuit) {
  const SimulatedDrive d = simulate_drive({});
  const DriveTruth& tr = d.truth;
  double v_min = 1e9, v_max = 0, a_lat_max = 0, a_long_max = 0, beta_max = 0;
  std::size_t straight_samples = 0, corner_samples = 0;
  for (std::size_t i = 0; i < tr.t.size(); ++i) {
    const double v = std::hypot(tr.vn[i], tr.ve[i]);
    v_min = std::min(v_min, v);
    v_max = std::max(v_max, v);
    a_lat_max = std::max(a_lat_max, std::abs(tr.a_lat[i]));
    a_long_max = std::max(a_long_max, std::abs(tr.a_long[i]));
    if (tr.cornering[i]) {
      beta_max = std::max(beta_max, std::abs(tr.beta[i]));
      ++corner_samples;
    } else if (tr.beta[i] == 0 && v > 20) {
      ++straight_samples;
    }
  }
  EXPECT_LT(v_min, 15);
  EXPECT_GT(v_max, 55);
  EXPECT_GT(a_lat_max, 10);
  EXPECT_LT(a_lat_max, 12.5);
  EXPECT_LT(a_long_max, 8.5);
  EXPECT_GT(beta_max / kSimDeg, 3);
  EXPECT_GT(corner_samples, tr.t.size() / 10);
  EXPECT_GT(straight_samples, tr.t.size() / 5);
}

TEST(SimulatedDrive, SameSeedSameSessionOtherSeedOtherNoise) {
  DriveOptions o;
  o.duration_s = 5;
  const SimulatedDrive a = simulate_drive(o);
  EXPECT_EQ(a.session, simulate_drive(o).session);
  o.seed = 2;
  const SimulatedDrive b = simulate_drive(o);
  EXPECT_NE(sim_channel(a.session, "acc_x").values, sim_channel(b.session, "acc_x").values);
  EXPECT_NE(sim_channel(a.session, "gps_lat").values, sim_channel(b.session, "gps_lat").values);
  EXPECT_EQ(a.truth.yaw, b.truth.yaw);
}

TEST(SimulatedDrive, GpsHeldAtTenHertzOrOnItsOwnTimes) {
  DriveOptions o;
  o.duration_s = 10;
  const SimulatedDrive held = simulate_drive(o);
  EXPECT_EQ(held.config.gps_lat.channel, "gps_lat");
  EXPECT_EQ(held.config.gps_course.channel, "gps_course");
  EXPECT_EQ(held.config.lever, o.lever);
  const Channel& lat = sim_channel(held.session, "gps_lat");
  ASSERT_EQ(lat.values.size(), held.session.time.size());
  EXPECT_FALSE(lat.time.has_value());
  for (std::size_t i = 1; i < lat.values.size(); ++i)
    EXPECT_EQ(lat.values[i] != lat.values[i - 1], i % 10 == 0) << i;

  o.gps_own_times = true;
  o.with_course = false;
  o.with_altitude = false;
  const SimulatedDrive own = simulate_drive(o);
  EXPECT_FALSE(find_channel_exact(own.session, "gps_course"));
  EXPECT_FALSE(find_channel_exact(own.session, "gps_alt"));
  const Channel& own_lat = sim_channel(own.session, "gps_lat");
  ASSERT_TRUE(own_lat.time.has_value());
  ASSERT_EQ(own_lat.time->size(), 100u);
  ASSERT_EQ(own_lat.values.size(), 100u);
  for (std::size_t k = 0; k < 100; ++k) EXPECT_NEAR((*own_lat.time)[k], k * 0.1 + 0.003, 1e-12);
  // The first fix sits 3 ms into the drive, 80 cm ahead of and 1 m above the IMU.
  EXPECT_NEAR(own_lat.values[0], held.truth.lat[0] / kSimDeg, 1e-4);
}

}  // namespace
}  // namespace vexo::testing
