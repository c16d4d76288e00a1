/*
 * Checks the navigation filter on steady drives made by formula, on single update and propagation
 * steps, and on a simulated drive whose true motion is known. For whole runs a dataset and a
 * config are built, changed as the case requires, then passed through resolve_fusion_inputs to
 * run_navigation, which gives no run when it cannot start. Single-step tests start from
 * level_state and a covariance simple enough to predict the result, or compare with a dense
 * calculation. Drive tests reduce a run to RMS and worst errors and hold them to bounds. States,
 * position inputs and truth angles are in radians, while the course and the angles in the filter's
 * output are in degrees.
 */
#include "fusion/navigation_filter.h"

#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "fusion/earth_model.h"
#include "fusion/fusion_inputs.h"
#include "fusion/navigation_updates.h"
#include "testing/simulated_drive.h"

namespace vexo::fusion {
namespace {

// Marks a missing sample in an input channel or an unknown field of a fix.
constexpr double kNavNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kNavLat = 0.8;  // rad
constexpr double kNavLon = 0.1;
constexpr double kNavHeight = 120.0;

// A car driving straight and level at a steady speed (0 for parked) with a perfect IMU at
// `imu_dt` and a GPS fix every `gps_every` samples, held in between; inputs in SI units on
// the session time base (latitude and longitude in radians).
struct SteadyDrive {
  // With the defaults a session lasts 10 s at 100 Hz and has one fix every 0.1 s.
  std::size_t n = 1000;
  double imu_dt = 0.01;
  std::size_t gps_every = 10;
  double speed = 0.0;
  // Clockwise from north: 90 drives east.
  double heading_deg = 0.0;
  // Added to the accelerometer reading in the car's axes, in m/s²; the motion and the fixes do not
  // follow it.
  Vec3 accel_bias = Vec3::Zero();
};

// Sets no time base of its own, so the values are read at the session's sample numbers.
Channel nav_channel(std::string name, const std::vector<double>& v) {
  Channel ch;
  ch.name = std::move(name);
  ch.values = Samples(v.begin(), v.end());
  return ch;
}

// Builds inputs that agree with each other: the IMU reads exactly what the steady motion gives on
// a turning, curved Earth, so any drift in a run comes from the filter or from what a case
// changed.
Dataset steady_dataset(const SteadyDrive& d) {
  const double yaw = d.heading_deg * 0.017453292519943295;
  const Vec3 v(d.speed * std::cos(yaw), d.speed * std::sin(yaw), 0.0);
  const EarthRadii r = earth_radii(kNavLat);
  const Vec3 w_ie = earth_rate_ned(kNavLat);
  const Vec3 w_en = transport_rate_ned(kNavLat, kNavHeight, v, r);
  const Mat3 c = rotation_matrix(euler_quat(0, 0, yaw));
  // A level car with a fixed heading still turns with the Earth and with its travel over the
  // curve. Leaving these rates out would look to the filter like a slow rotation.
  const Vec3 gyro = c.transpose() * (w_ie + w_en);
  // Specific force in north, east, down axes, then turned into the car's: the Coriolis and
  // transport terms minus gravity. Parked and without bias, az reads about -9.8 and the two other
  // axes 0.
  const Vec3 f = c.transpose() * ((2 * w_ie + w_en).cross(v) -
                                  Vec3(0, 0, normal_gravity(kNavLat, kNavHeight))) +
                 d.accel_bias;
  std::vector<double> t(d.n), lat(d.n), lon(d.n), alt(d.n, kNavHeight), speed(d.n, d.speed),
      course(d.n, d.heading_deg);
  for (std::size_t i = 0; i < d.n; ++i) {
    t[i] = static_cast<double>(i) * d.imu_dt;
    // Time of the fix in force at sample i. With a fix every 10 samples, i = 37 gives 30, so 0.3
    // s, and samples 30 to 39 repeat one position.
    const double tf = static_cast<double>(i - i % d.gps_every) * d.imu_dt;
    // Metres travelled are turned into radians with the radii at the starting latitude. A parked
    // car therefore repeats one identical fix for the whole session.
    lat[i] = kNavLat + v.x() * tf / (r.meridian + kNavHeight);
    lon[i] = kNavLon + v.y() * tf / ((r.transverse + kNavHeight) * std::cos(kNavLat));
  }
  Dataset ds;
  ds.time = Samples(t.begin(), t.end());
  const char* imu_names[] = {"ax", "ay", "az", "wx", "wy", "wz"};
  const double imu_values[] = {f.x(), f.y(), f.z(), gyro.x(), gyro.y(), gyro.z()};
  // Attitude and velocity are constant, so each IMU channel holds a single value throughout.
  for (int a = 0; a < 6; ++a)
    ds.channels.push_back(nav_channel(imu_names[a], std::vector<double>(d.n, imu_values[a])));
  ds.channels.push_back(nav_channel("gps_lat", lat));
  ds.channels.push_back(nav_channel("gps_lon", lon));
  ds.channels.push_back(nav_channel("gps_alt", alt));
  ds.channels.push_back(nav_channel("gps_speed", speed));
  ds.channels.push_back(nav_channel("gps_course", course));
  return ds;
}

// Each input reads the channel of the same name with a factor of 1. The validity flag is left at
// the config's default, and steady_dataset makes no such channel; cases add one through
// nav_values.
FusionConfig steady_config() {
  FusionConfig c;
  c.ax = {"ax", 1.0};
  c.ay = {"ay", 1.0};
  c.az = {"az", 1.0};
  c.wx = {"wx", 1.0};
  c.wy = {"wy", 1.0};
  c.wz = {"wz", 1.0};
  c.gps_lat = {"gps_lat", 1.0};
  c.gps_lon = {"gps_lon", 1.0};
  c.gps_alt = {"gps_alt", 1.0};
  c.gps_speed = {"gps_speed", 1.0};
  c.gps_course = {"gps_course", 1.0};
  return c;
}

// Returns the values to edit in place. A missing channel is first added, filled with 1, which for
// gps_valid means that each fix is valid. The addition can move the channel list, so references
// obtained earlier must not be used after a call that adds one.
Samples& nav_values(Dataset& ds, const std::string& name) {
  for (Channel& ch : ds.channels)
    if (ch.name == name) return ch.values;
  ds.channels.push_back(nav_channel(name, std::vector<double>(ds.time.size(), 1.0)));
  return ds.channels.back().values;
}

// Resolves the inputs after a case has made its changes, so edits to channels and to the config
// both take effect. Empty when the filter finds no fix to start from.
std::optional<NavRun> run_on(const Dataset& ds, const FusionConfig& c) {
  return run_navigation(resolve_fusion_inputs(ds, c), c);
}

// Metres east of the start of longitude output `lon_deg`.
double east_m(double lon_deg) {
  // Inverse of the longitude formula in steady_dataset, with the same radius and latitude, so an
  // output on the starting meridian gives 0.
  const EarthRadii r = earth_radii(kNavLat);
  return (lon_deg / 57.29577951308232 - kNavLon) * (r.transverse + kNavHeight) * std::cos(kNavLat);
}

// One row of the table: setup changes the fresh dataset and config before the run, and check
// receives the optional result because several cases expect no run at all.
struct NavEdgeCase {
  const char* name;
  SteadyDrive drive;
  std::function<void(Dataset&, FusionConfig&)> setup;
  std::function<void(const std::optional<NavRun>&)> check;
};

TEST(NavigationFilter, EdgeCases) {
  const auto none = [](Dataset&, FusionConfig&) {};
  const auto is_empty = [](const std::optional<NavRun>& run) { EXPECT_FALSE(run); };
  const std::vector<NavEdgeCase> cases = {
      {"one sample", {.n = 1}, none, is_empty},
      {"no latitude input",
       {},
       [](Dataset&, FusionConfig& c) { c.gps_lat.channel.reset(); },
       is_empty},
      {"no longitude channel in the session",
       {},
       [](Dataset&, FusionConfig& c) { c.gps_lon.channel = "gps_lng"; },
       is_empty},
      {"every latitude 0",
       {},
       [](Dataset& ds, FusionConfig&) { std::ranges::fill(nav_values(ds, "gps_lat"), 0.0); },
       is_empty},
      {"every fix flagged invalid",
       {},
       [](Dataset& ds, FusionConfig&) { std::ranges::fill(nav_values(ds, "gps_valid"), 0.0); },
       is_empty},
      {"an invalid fix never starts the filter nor pulls it; a NaN flag is valid",
       {.n = 300},
       [](Dataset& ds, FusionConfig&) {
         // Fetched before the longitudes on purpose: gps_valid does not exist yet, and adding it
         // may move the channels and leave an earlier reference dangling.
         Samples& valid = nav_values(ds, "gps_valid");
         Samples& lon = nav_values(ds, "gps_lon");
         valid[0] = valid[1] = 0.0;
         // A NaN flag counts as valid, so the filter must start at this sample, not at the next
         // one flagged 1.
         valid[2] = kNavNaN;
         lon[0] = lon[1] = kNavLon + 0.01;  // kilometres off
         // A bad fix in mid-run: 0.01 rad of longitude is about 44 km here, so using it even
         // slightly would break the 0.05 m limit at sample 159.
         for (std::size_t i = 150; i < 160; ++i) {
           valid[i] = 0.0;
           lon[i] = kNavLon + 0.01;
         }
       },
       [](const std::optional<NavRun>& run) {
         ASSERT_TRUE(run);
         EXPECT_TRUE(std::isnan(run->out.lat[1]));
         EXPECT_NEAR(east_m(run->out.lon[2]), 0.0, 1e-6);
         EXPECT_NEAR(east_m(run->out.lon[159]), 0.0, 0.05);
       }},
      {"a held fix is used once, a fix back to older values again after another",
       {.n = 100},
       [](Dataset& ds, FusionConfig& c) {
         // Switches the velocity measurement off, so that only positions can move the car and each
         // jump comes from a position fix.
         c.gnss_vel_std = 0;
         Samples& lon = nav_values(ds, "gps_lon");
         const EarthRadii r = earth_radii(kNavLat);
         const double step = 30.0 / ((r.transverse + kNavHeight) * std::cos(kNavLat));  // 30 m
         // Displaces one fix period of a parked drive. Sample 50 brings a new position, 51 to 59
         // repeat it, and 60 returns to the old one, which differs from the fix before and so
         // counts as new.
         for (std::size_t i = 50; i < 60; ++i) lon[i] = kNavLon + step;
       },
       [](const std::optional<NavRun>& run) {
         ASSERT_TRUE(run);
         // Eastward movement over one sample: large when a fix is applied, small when the filter
         // only propagates.
         const auto jump = [&](std::size_t i) {
           return east_m(run->out.lon[i]) - east_m(run->out.lon[i - 1]);
         };
         EXPECT_GT(jump(50), 1.0);
         EXPECT_LT(std::abs(jump(51)), 0.1 * jump(50));
         EXPECT_LT(jump(60), -1.0);
       }},
      {"a start at or below the speed gate is at rest facing north",
       {.n = 20, .speed = 1.0, .heading_deg = 90},
       none,
       [](const std::optional<NavRun>& run) {
         ASSERT_TRUE(run);
         // The drive really moves east at 1 m/s, but a speed at the gate counts as standing still,
         // and its course is not used.
         EXPECT_EQ(run->out.vn[0], 0.0);
         EXPECT_EQ(run->out.ve[0], 0.0);
         EXPECT_NEAR(run->out.yaw[0], 0.0, 1e-12);  // the level's rounding, not a heading
       }},
      {"a start above the speed gate takes the course",
       {.n = 20, .speed = 5.0, .heading_deg = 90},
       none,
       [](const std::optional<NavRun>& run) {
         ASSERT_TRUE(run);
         EXPECT_NEAR(run->out.vn[0], 0.0, 1e-12);
         // Speed 5 along course 90 is all east. Only the first sample is checked, as it is the
         // starting state before any propagation.
         EXPECT_NEAR(run->out.ve[0], 5.0, 1e-12);
         EXPECT_NEAR(run->out.yaw[0], 90.0, 1e-12);
       }},
      {"a heading a hair west of north reads 0, not 360",
       {.n = 2, .speed = 5.0, .heading_deg = -1e-15},
       none,
       [](const std::optional<NavRun>& run) {
         ASSERT_TRUE(run);
         // Adding 360 to -1e-15 rounds to exactly 360, since doubles near 360 are about 5.7e-14
         // apart; the output must turn that into 0 to stay below 360.
         EXPECT_EQ(run->out.yaw[0], 0.0);
       }},
      {"equal stamps step 1e-4 s, a gap over 1 s steps 1 s",
       {.n = 3},
       [](Dataset& ds, FusionConfig& c) {
         // No IMU: the car falls freely, so the vertical speed measures each step.
         for (InputRef* in : {&c.ax, &c.ay, &c.az, &c.wx, &c.wy, &c.wz}) in->channel.reset();
         // The first interval is 0 s and is treated as 1e-4 s; the second is 5 s and is cut to 1
         // s.
         ds.time = {0.0, 0.0, 5.0};
       },
       [](const std::optional<NavRun>& run) {
         ASSERT_TRUE(run);
         const double g = normal_gravity(kNavLat, kNavHeight);
         EXPECT_NEAR(run->out.vd[1] - run->out.vd[0], g * 1e-4, 1e-9);
         // A full 5 s step would add about 49 m/s downwards instead of 9.8.
         EXPECT_NEAR(run->out.vd[2] - run->out.vd[1], g * 1.0, 1e-3);
       }},
      {"NaN before the start, every output written after it, yaw in [0, 360)",
       {.n = 2000},
       [](Dataset& ds, FusionConfig&) {
         Samples& valid = nav_values(ds, "gps_valid");
         valid[0] = valid[1] = valid[2] = 0.0;
         // 2 rad/s for 20 s is about 40 rad, or six turns, so yaw passes through north several
         // times.
         std::ranges::fill(nav_values(ds, "wz"), 2.0);  // several turns on the spot
       },
       [](const std::optional<NavRun>& run) {
         ASSERT_TRUE(run);
         const NavSeries& o = run->out;
         for (const std::vector<double>* s :
              {&o.lat, &o.lon, &o.alt, &o.vn, &o.ve, &o.vd, &o.roll, &o.pitch, &o.yaw}) {
           ASSERT_EQ(s->size(), 2000u);
           // Demands NaN at samples 0 to 2 and a number at each later one, in all nine outputs.
           for (std::size_t i = 0; i < s->size(); ++i) ASSERT_EQ(std::isnan((*s)[i]), i < 3) << i;
         }
         for (std::size_t i = 3; i < o.yaw.size(); ++i)
           ASSERT_TRUE(o.yaw[i] >= 0.0 && o.yaw[i] < 360.0) << o.yaw[i];
       }},
      {"nose straight up reads pitch 90 and yaw 0",
       {.n = 2},
       [](Dataset& ds, FusionConfig&) {
         // At rest the accelerometer reads the upward support force. All of it on +x means that
         // the nose points up, and the starting attitude is levelled from that reading.
         std::ranges::fill(nav_values(ds, "ax"), 9.8);
         std::ranges::fill(nav_values(ds, "az"), 0.0);
       },
       [](const std::optional<NavRun>& run) {
         ASSERT_TRUE(run);
         EXPECT_EQ(run->out.pitch[0], 90.0);
         // At pitch 90 yaw and roll turn about the same axis and cannot be told apart, so a fixed
         // yaw of 0 is expected.
         EXPECT_EQ(run->out.yaw[0], 0.0);
       }},
      {"nose straight down reads pitch -90 and yaw 0",
       {.n = 2},
       [](Dataset& ds, FusionConfig&) {
         std::ranges::fill(nav_values(ds, "ax"), -9.8);
         std::ranges::fill(nav_values(ds, "az"), 0.0);
       },
       [](const std::optional<NavRun>& run) {
         ASSERT_TRUE(run);
         EXPECT_EQ(run->out.pitch[0], -90.0);
         EXPECT_EQ(run->out.yaw[0], 0.0);
       }},
  };
  for (const NavEdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new dataset and config for each case keep one setup from affecting the next.
    Dataset ds = steady_dataset(c.drive);
    FusionConfig config = steady_config();
    c.setup(ds, config);
    c.check(run_on(ds, config));
  }
}

NavState level_state() {
  NavState s;
  s.lat = kNavLat;
  s.lon = kNavLon;
  s.height = kNavHeight;
  // Small roll and pitch and some yaw make all four quaternion components nonzero, so a change in
  // attitude shows in them.
  s.q = euler_quat(0.01, -0.02, 0.3);
  return s;
}

TEST(NavigationUpdates, PositionInnovationCouplesAttitudeOnlyThroughTheLeverArm) {
  const EarthRadii r = earth_radii(kNavLat);
  // A fix 10 m north of the state, at the same longitude and height.
  NavFix fix{kNavLat + 10.0 / (r.meridian + kNavHeight), kNavLon, kNavHeight, 0, 0};
  for (const double lever : {0.0, 1.5}) {
    SCOPED_TRACE(lever);
    FusionConfig c = steady_config();
    c.lever = {lever, 0.0, 0.0};
    NavState s = level_state();
    NavMatrix p = NavMatrix::Identity();
    // Position variance 100 m², a deviation of 10 m, against 1 for the other states. The matrix is
    // diagonal, so attitude can be corrected only through the measurement's own dependence on it.
    p.diagonal().head<3>().setConstant(100.0);
    update_nav_position(s, p, fix, c);
    const double north = (s.lat - kNavLat) * (r.meridian + kNavHeight);
    if (lever == 0.0) {
      // The plain difference of positions: 10 m weighed 100 against 9.
      EXPECT_NEAR(north, 10.0 * 100.0 / 109.0, 1e-6);
      // Equality is exact: with no lever arm the attitude correction is zero, and a zero
      // correction must leave the quaternion untouched.
      EXPECT_EQ(s.q.x, level_state().q.x);
      EXPECT_EQ(s.q.z, level_state().q.z);
    } else {
      // With the antenna 1.5 m ahead, turning the car moves the antenna, so a position error also
      // corrects yaw.
      EXPECT_NE(s.q.z, level_state().q.z);
    }
  }
}

TEST(NavigationUpdates, VelocityMeasurement) {
  struct Case {
    const char* name;
    // Zero turns the measurement off. 0.001 is tiny beside the state's deviation of 1, so the
    // update lands almost on the measured velocity.
    double vel_std;
    double speed, course;
    Vec3 expected;  // horizontal velocity after the update, within 0.05 m/s
  } const cases[] = {
      {"switched off by a zero deviation", 0.0, 10.0, 90.0, {3, 4, 0}},
      {"the speed along the course", 0.001, 10.0, 90.0, {0, 10, 0}},
      {"a standstill at the gate, whatever the course", 0.001, 1.0, 90.0, {0, 0, 0}},
      {"an unknown speed measures nothing", 0.001, kNavNaN, 90.0, {3, 4, 0}},
      {"an unknown course above the gate measures nothing", 0.001, 10.0, kNavNaN, {3, 4, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FusionConfig c = steady_config();
    c.gnss_vel_std = k.vel_std;
    NavState s = level_state();
    // Starts at 5 m/s; the cases that measure nothing must leave it there.
    s.vel = Vec3(3, 4, 0);
    NavMatrix p = NavMatrix::Identity();
    update_nav_velocity(s, p, NavFix{kNavLat, kNavLon, kNavHeight, k.speed, k.course}, c);
    EXPECT_NEAR((s.vel - k.expected).norm(), 0.0, 0.05);
  }
}

TEST(NavigationUpdates, ZeroAttitudeErrorKeepsTheQuaternionExactly) {
  NavState s = level_state();
  // Each other state gets a nonzero correction, so only the attitude part is special.
  NavVector dx = NavVector::Constant(1e-3);
  dx.segment<3>(NavIndex::att).setZero();
  correct_nav_state(s, dx);
  // Compared bit by bit, component by component: even a renormalisation could change the last
  // digit.
  const Quat q = level_state().q;
  EXPECT_EQ(s.q.x, q.x);
  EXPECT_EQ(s.q.y, q.y);
  EXPECT_EQ(s.q.z, q.z);
  EXPECT_EQ(s.q.w, q.w);
  // Shows that the correction was applied at all, so the unchanged quaternion is not the result of
  // a skipped call.
  EXPECT_NE(s.height, kNavHeight);
}

TEST(NavigationFilter, RotationBelowRoundingLeavesTheBodyTermOut) {
  // |φ/2|² = 1e-32 ≤ 2^-104: no body rotation, exactly as with a still gyro.
  const double tiny = 2e-16 / 0.01;
  NavState turned = level_state(), still = level_state();
  // Each state has its own previous vector, so one propagation cannot influence the other.
  Vec3 prev_turned = Vec3::Zero(), prev_still = Vec3::Zero();
  const Vec3 f(0, 0, -9.8);
  // The angle is 2e-14 rad/s times 0.01 s, 2e-16 rad. Half of it squared is 1e-32, under the limit
  // of about 4.9e-32.
  propagate_nav_state(turned, prev_turned, Vec3(tiny, 0, 0), f, 0.01);
  propagate_nav_state(still, prev_still, Vec3::Zero(), f, 0.01);
  EXPECT_EQ(turned.q.x, still.q.x);
  EXPECT_EQ(turned.q.y, still.q.y);
  EXPECT_EQ(turned.q.z, still.q.z);
  EXPECT_EQ(turned.q.w, still.q.w);
}

// The covariance step works block by block; it must match the dense (Φ P) Φᵀ + Q with
// Φ = I + F dt written out in full.
TEST(NavigationFilter, CovarianceStepMatchesTheDenseProducts) {
  NavState s = level_state();
  // Nonzero velocity on all axes brings the Coriolis and transport terms into the comparison; at
  // rest part of them would vanish.
  s.vel = Vec3(20, -5, 0.3);
  s.lat = 0.7;
  const NavBodyRates rates{Vec3(0.1, -0.2, 0.3), Vec3(1.5, -2.0, -9.7)};
  const FusionConfig c = steady_config();
  const NavProcessNoise q = nav_process_noise(c);
  const double dt = 0.01;
  // The product with its transpose plus the identity gives a symmetric, positive definite matrix
  // with cross terms throughout, so an omitted block shows up.
  NavMatrix p = NavMatrix::Random() * 0.1;
  p = p * p.transpose() + NavMatrix::Identity();
  // Copied first because the propagation overwrites p.
  const NavMatrix p0 = p;
  propagate_nav_covariance(p, s, rates, q, dt);

  const EarthRadii r = earth_radii(s.lat);
  const Vec3 w_ie = earth_rate_ned(s.lat), w_en = transport_rate_ned(s.lat, s.height, s.vel, r);
  const Mat3 cb = rotation_matrix(s.q);
  // The 21 states come in groups of three: position, velocity, attitude, gyro bias, accelerometer
  // bias, gyro scale and accelerometer scale. Block (row, column) says how the column's error
  // drives the row's.
  NavMatrix f = NavMatrix::Zero();
  f.block<3, 3>(0, 0) = -skew(w_en);
  f.block<3, 3>(0, 3) = Mat3::Identity();
  f.block<3, 3>(3, 3) = -skew(2 * w_ie + w_en);
  // A tilt error turns the measured force the wrong way, which feeds the velocity error.
  f.block<3, 3>(3, 6) = -skew(cb * rates.accel);
  f.block<3, 3>(3, 12) = -cb;
  // A scale error grows with the reading of its own axis, hence the diagonal matrix of the
  // accelerations; the gyro scale below works the same way.
  f.block<3, 3>(3, 18) = -cb * rates.accel.asDiagonal();
  f.block<3, 3>(6, 6) = -skew(w_ie + w_en);
  f.block<3, 3>(6, 9) = -cb;
  f.block<3, 3>(6, 15) = -cb * rates.gyro.asDiagonal();
  const NavMatrix phi = NavMatrix::Identity() + f * dt;
  NavVector noise;
  // Position gets no noise of its own: its uncertainty grows only through the velocity. The order
  // must match the state groups above.
  noise << 0, 0, 0, Vec3::Constant(q.vel), Vec3::Constant(q.att), Vec3::Constant(q.gyro_bias),
      Vec3::Constant(q.accel_bias), Vec3::Constant(q.scale), Vec3::Constant(q.scale);
  const NavMatrix dense =
      NavMatrix((phi * p0) * phi.transpose()) + NavMatrix(noise.asDiagonal()) * dt;
  // The largest difference of a single entry, at the level of rounding, since both sides compute
  // the same formula in a different order.
  EXPECT_LT((p - dense).cwiseAbs().maxCoeff(), 1e-13);
}

// A car driving east at 10 m/s whose session lacks the course, or the speed: no velocity is
// measured. It starts facing along its first stretch of track (at that stretch's speed when
// there is one, else at rest) and the fixes alone find its velocity.
TEST(NavigationFilter, WithoutCourseOrSpeedTheFixesFindTheVelocity) {
  for (const char* missing : {"gps_course", "gps_speed"}) {
    SCOPED_TRACE(missing);
    const bool course = std::string(missing) == "gps_course";
    // Thirty seconds with ten fixes a second gives the filter time to settle on the velocity.
    const Dataset ds = steady_dataset({.n = 3000, .speed = 10.0, .heading_deg = 90.0});
    FusionConfig c = steady_config();
    (course ? c.gps_course : c.gps_speed).channel.reset();
    const auto run = run_on(ds, c);
    ASSERT_TRUE(run);
    EXPECT_NEAR(run->out.vn[0], 0.0, 1e-9);
    // Without the course the speed is still known and starts the car at 10 m/s along its track;
    // without the speed it starts at rest.
    EXPECT_NEAR(run->out.ve[0], course ? 10.0 : 0.0, 1e-9);
    // A start at rest faces north, so without the speed yaw begins at 0 although the course
    // channel says 90.
    EXPECT_NEAR(run->out.yaw[0], course ? 90.0 : 0.0, 1e-6);
    EXPECT_NEAR(run->out.vn.back(), 0.0, 0.3);
    EXPECT_NEAR(run->out.ve.back(), 10.0, 0.3);
  }
}

// Without altitudes the fixes place the car horizontally only: the height starts at 0 and no
// fix pulls it; over a long session the vertical speed stays held near zero although the
// vertical accelerometer reads 0.05 m/s² too much.
TEST(NavigationFilter, WithoutAltitudeTheHeightStaysBounded) {
  struct Case {
    const char* name;
    std::function<void(Dataset&, FusionConfig&)> remove;
    // Height output at the first sample, and the level from which the drift is measured.
    double start_height;
  } const cases[] = {
      {"no altitude input", [](Dataset&, FusionConfig& c) { c.gps_alt.channel.reset(); }, 0.0},
      {"altitudes all NaN",
       [](Dataset& ds, FusionConfig&) { std::ranges::fill(nav_values(ds, "gps_alt"), kNavNaN); },
       0.0},
      {"altitude lost after the start",
       [](Dataset& ds, FusionConfig&) {
         Samples& alt = nav_values(ds, "gps_alt");
         // Leaves only the first altitude, so the filter starts at 120 m and then gets no height
         // from later fixes.
         std::fill(alt.begin() + 1, alt.end(), kNavNaN);
       },
       kNavHeight},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Twenty minutes parked, IMU and fixes at 10 Hz.
    Dataset ds =
        steady_dataset({.n = 12000, .imu_dt = 0.1, .gps_every = 1, .accel_bias = Vec3(0, 0, 0.05)});
    // Fixes that move a little, so each is new.
    Samples& lat = nav_values(ds, "gps_lat");
    // Alternates the latitude by 1e-9 rad, about 6 mm. Identical fixes would count as one held fix
    // and be used only once.
    for (std::size_t i = 0; i < lat.size(); ++i) lat[i] += 1e-9 * static_cast<double>(i % 2);
    FusionConfig c = steady_config();
    k.remove(ds, c);
    const auto run = run_on(ds, c);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->out.alt[0], k.start_height);
    for (std::size_t i = 0; i < run->out.alt.size(); ++i) {
      // Integrated freely, 0.05 m/s² over 1200 s would reach 60 m/s and 36 km; the limits of 30 m
      // and 0.5 m/s show that the vertical channel is held.
      ASSERT_LT(std::abs(run->out.alt[i] - k.start_height), 30.0) << i;
      ASSERT_LT(std::abs(run->out.vd[i]), 0.5) << i;
      ASSERT_LT(std::abs(east_m(run->out.lon[i])), 1.0) << i;
    }
  }
}

// [SECTION] Against a simulated drive

// The drive's sensors as the settings describe them: white noise of 0.02 m/s² and 0.0005
// rad/s per 100 Hz sample (densities 0.002 and 5e-5 per √s), biases of about 0.1 m/s² and
// 0.002 rad/s, fixes within 0.5 m.
FusionConfig drive_config(const testing::SimulatedDrive& drive) {
  // Keeps the drive's own choice of channels and replaces the mode and the noise settings.
  FusionConfig c = drive.config;
  c.mode = FusionMode::Navigation;
  c.accel_noise = 0.002;
  c.gyro_noise = 5e-5;
  c.accel_bias_std = 0.1;
  c.gyro_bias_std = 0.003;
  c.gnss_horiz_std = 0.5;
  c.gnss_vert_std = 0.5;
  // The receiver's velocity is the antenna's, which the velocity update takes as the IMU's:
  // ω × lever reaches 0.6 m/s in the hairpins, so the deviation covers it.
  c.gnss_vel_std = 0.6;
  return c;
}

struct DriveErrors {
  double yaw_deg = 0, roll_deg = 0, pitch_deg = 0;  // RMS
  double horizontal_m = 0, velocity_ms = 0;         // RMS
  double worst_horizontal_m = 0, worst_speed_ms = 0, worst_height_m = 0;
  // Starts true and falls to false at the first output that is not a finite number.
  bool finite = true;
};

// Errors of the run against the truth from `from_s` on (the first seconds find the biases).
DriveErrors drive_errors(const NavSeries& o, const testing::DriveTruth& truth, double from_s,
                         double height_origin = 0.0) {
  DriveErrors e;
  double sy = 0, sr = 0, sp = 0, sh = 0, sv = 0;
  std::size_t m = 0;
  // One pair of radii, taken at the first latitude, serves the whole drive. Height is left out:
  // 100 m would change a distance by only about 16 parts in a million.
  const EarthRadii r = earth_radii(truth.lat[0]);
  for (std::size_t i = 0; i < truth.t.size(); ++i) {
    if (truth.t[i] < from_s) continue;
    for (double v :
         {o.lat[i], o.lon[i], o.alt[i], o.vn[i], o.ve[i], o.vd[i], o.roll[i], o.pitch[i], o.yaw[i]})
      e.finite = e.finite && std::isfinite(v);
    const double rad = 0.017453292519943295;
    // The difference is wrapped, so 359.9 against 0.1 degrees counts as -0.2 and not 359.8. Pitch
    // stays within ±90 and needs no wrapping.
    const double dy = wrap_pi(o.yaw[i] * rad - truth.yaw[i]) / rad;
    const double dr = wrap_pi(o.roll[i] * rad - truth.roll[i]) / rad;
    const double dp = o.pitch[i] - truth.pitch[i] / rad;
    const double dn = (o.lat[i] * rad - truth.lat[i]) * r.meridian;
    const double de = (o.lon[i] * rad - truth.lon[i]) * r.transverse * std::cos(truth.lat[i]);
    const Vec3 dv(o.vn[i] - truth.vn[i], o.ve[i] - truth.ve[i], o.vd[i] - truth.vd[i]);
    sy += dy * dy;
    sr += dr * dr;
    sp += dp * dp;
    // North and east errors are summed before the root, so horizontal_m is the RMS of the
    // distance, not of one axis.
    sh += dn * dn + de * de;
    sv += dv.squaredNorm();
    e.worst_horizontal_m = std::max(e.worst_horizontal_m, std::hypot(dn, de));
    // The filter's own speed rather than an error: it catches a run that diverges.
    e.worst_speed_ms = std::max(e.worst_speed_ms, std::hypot(o.vn[i], o.ve[i], o.vd[i]));
    // height_origin is taken off the truth when the run's heights start at 0. With a start at 100
    // m, a true 105 m is compared with an output of 5.
    e.worst_height_m =
        std::max(e.worst_height_m, std::abs(o.alt[i] - (truth.alt[i] - height_origin)));
    ++m;
  }
  // The drive must last beyond from_s: with no sample counted the divisions give NaN.
  const double dm = static_cast<double>(m);
  e.yaw_deg = std::sqrt(sy / dm);
  e.roll_deg = std::sqrt(sr / dm);
  e.pitch_deg = std::sqrt(sp / dm);
  e.horizontal_m = std::sqrt(sh / dm);
  e.velocity_ms = std::sqrt(sv / dm);
  return e;
}

// Filled by position, so the order is yaw, roll, pitch, horizontal, velocity; the angles are in
// degrees.
struct DriveBounds {
  double yaw_deg, roll_deg, pitch_deg, horizontal_m, velocity_ms;  // RMS
};

// A NaN error fails these checks too, because no comparison with NaN is true.
void expect_within(const DriveErrors& e, const DriveBounds& b) {
  EXPECT_TRUE(e.finite);
  EXPECT_LE(e.yaw_deg, b.yaw_deg);
  EXPECT_LE(e.roll_deg, b.roll_deg);
  EXPECT_LE(e.pitch_deg, b.pitch_deg);
  EXPECT_LE(e.horizontal_m, b.horizontal_m);
  EXPECT_LE(e.velocity_ms, b.velocity_ms);
}

TEST(NavigationFilter, FollowsTheSimulatedDrive) {
  const testing::DriveOptions options;
  const testing::SimulatedDrive drive = testing::simulate_drive(options);
  const auto run = run_on(drive.session, drive_config(drive));
  ASSERT_TRUE(run);
  expect_within(drive_errors(run->out, drive.truth, 10.0), {1.0, 0.5, 0.5, 0.5, 0.2});
  // The accelerometer biases after the minute: sign and size on every axis.
  for (int a = 0; a < 3; ++a) {
    SCOPED_TRACE(a);
    const double truth = options.accel_bias[static_cast<std::size_t>(a)];
    EXPECT_NEAR(run->state.accel_bias(a), truth, 0.03);
    // A positive product means that the estimate has the sign of the truth, which the tolerance
    // alone would not prove for a bias smaller than 0.03.
    EXPECT_GT(run->state.accel_bias(a) * truth, 0.0);
  }
}

// The same drive with a session that lacks the course, the altitude, or has its GPS on its
// own times: every output finite and near the truth once the fixes have placed the car.
TEST(NavigationFilter, StaysBoundedOnDegradedDrives) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*degrade)(testing::DriveOptions&);
  } const cases[] = {
      {"no course", [](testing::DriveOptions& o) { o.with_course = false; }},
      {"no course, setting off south-east",
       [](testing::DriveOptions& o) {
         o.with_course = false;
         // South-east is far from north, so a start that fell back to facing north would be 135
         // degrees wrong.
         o.start_course_deg = 135;
       }},
      {"no altitude", [](testing::DriveOptions& o) { o.with_altitude = false; }},
      {"GPS on its own times", [](testing::DriveOptions& o) { o.gps_own_times = true; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Fresh defaults for each case, so only one thing is degraded at a time.
    testing::DriveOptions options;
    k.degrade(options);
    const testing::SimulatedDrive drive = testing::simulate_drive(options);
    const auto run = run_on(drive.session, drive_config(drive));
    ASSERT_TRUE(run);
    // Without altitudes the run's heights count from 0, so the truth is shifted by its first
    // altitude before the comparison.
    const DriveErrors e =
        drive_errors(run->out, drive.truth, 10.0, options.with_altitude ? 0.0 : drive.truth.alt[0]);
    // The RMS limits are at least twice those of the full drive, since each case lacks some
    // information.
    expect_within(e, {2.0, 1.0, 1.0, 1.0, 0.5});
    EXPECT_LE(e.worst_horizontal_m, 2.0);
    EXPECT_LE(e.worst_speed_ms, 70.0);  // the drive tops out at 58 m/s
    // Without altitudes the height starts at 0 and follows the climbs from there.
    EXPECT_LE(e.worst_height_m, options.with_altitude ? 2.0 : 10.0);
  }
}

}  // namespace
}  // namespace vexo::fusion
