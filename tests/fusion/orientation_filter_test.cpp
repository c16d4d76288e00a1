// The orientation mode: its start, gates, wraps and step clamps on small hand-made sessions.

#include "fusion/orientation_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "data/fusion_config.h"
#include "fusion/fusion_inputs.h"
#include "testing/simulated_drive.h"

namespace vexo::fusion::orientation_test {
namespace {

// Stands for an unknown reading or stamp. Since NaN compares unequal to everything, a NaN that
// leaks into an output also fails all_equal and the EXPECT_EQ comparisons below.
constexpr double kOrientNaN = std::numeric_limits<double>::quiet_NaN();
// Radians per degree. The filter takes rates in rad/s and writes angles in degrees, so inputs
// given in degrees are multiplied by this and expected angles in radians are divided by it.
constexpr double kOrientRad = 0.017453292519943295;

// A session on one time base whose inputs are wired one by one, factor 1.
struct OrientationSession {
  Dataset ds;
  FusionConfig config;

  explicit OrientationSession(std::vector<double> t) { ds.time = Samples(t.begin(), t.end()); }
  OrientationSession(std::size_t n, double step) {
    // Each stamp is a product and not a running sum, so rounding does not build up: n samples span
    // (n - 1) * step seconds.
    for (std::size_t i = 0; i < n; ++i) ds.time.push_back(static_cast<double>(i) * step);
  }
  std::size_t size() const { return ds.time.size(); }
  // Adds a channel without wiring it to an input of the config. The gps_valid cases call this
  // directly, as they set no InputRef for that channel.
  void add(const std::string& name, std::vector<double> values) {
    Channel ch;
    ch.name = name;
    ch.values = Samples(values.begin(), values.end());
    ds.channels.push_back(std::move(ch));
  }
  // Adds the channel and points one config input at it by name. The input is chosen by a pointer
  // to member, so a single function serves every InputRef field. Nothing checks the length of the
  // values: a caller passes one per stamp. It returns the session itself, so calls chain.
  OrientationSession& feed(InputRef FusionConfig::*input, const std::string& name,
                           std::vector<double> values) {
    add(name, std::move(values));
    config.*input = InputRef{name, 1.0};
    return *this;
  }
  // Takes the length from the time base, so the stamps must be in place before this is called.
  OrientationSession& feed_all(InputRef FusionConfig::*input, const std::string& name,
                               double value) {
    return feed(input, name, std::vector<double>(size(), value));
  }
  // The signs follow a z axis that points down: a level car at rest reads az = -9.81, and nose up
  // reads ax = +9.81.
  OrientationSession& accel(double ax, double ay, double az) {
    return feed_all(&FusionConfig::ax, "ax", ax)
        .feed_all(&FusionConfig::ay, "ay", ay)
        .feed_all(&FusionConfig::az, "az", az);
  }
  OrientationSession& gyro(double wx, double wy, double wz) {
    return feed_all(&FusionConfig::wx, "wx", wx)
        .feed_all(&FusionConfig::wy, "wy", wy)
        .feed_all(&FusionConfig::wz, "wz", wz);
  }
  // The inputs are resolved anew on each call, so a test can change the config between two runs of
  // the same session and compare the results.
  OrientationRun run() const {
    return run_orientation_filter(resolve_fusion_inputs(ds, config), config);
  }
};

// Compares exactly, without tolerance. An empty vector passes, so the sizes have to be checked
// before this result means anything.
bool all_equal(const std::vector<double>& v, double x) {
  for (double e : v)
    if (e != x) return false;
  return true;
}

// One row of the table: a factory for the session and the checks on its result. The factory runs
// only when the loop reaches its row, so each case starts from a default config and shares no
// state with the others.
struct OrientationCase {
  const char* name;
  std::function<OrientationSession()> make;
  std::function<void(const OrientationRun&)> check;
};

TEST(OrientationFilter, RulesOfTheFilterOnHandMadeSessions) {
  const OrientationCase cases[] = {
      {"level at rest stays level",
       [] {
         OrientationSession s(50, 0.01);
         s.accel(0, 0, -9.81).gyro(0, 0, 0);
         return s;
       },
       [](const OrientationRun& r) {
         EXPECT_TRUE(all_equal(r.roll, 0.0));
         EXPECT_TRUE(all_equal(r.pitch, 0.0));
         EXPECT_TRUE(all_equal(r.yaw, 0.0));
       }},
      {"accelerometers below 1 m/s² keep the identity",
       [] {
         OrientationSession s(20, 0.01);
         // The magnitude is sqrt(0.09 + 0.16 + 0.25) = 0.71 m/s², too small to tell which way is
         // down.
         s.accel(0.3, 0.4, -0.5);
         return s;
       },
       [](const OrientationRun& r) {
         EXPECT_TRUE(all_equal(r.roll, 0.0));
         EXPECT_TRUE(all_equal(r.pitch, 0.0));
       }},
      {"the start takes the first sample above 1 m/s², wherever it stands",
       [] {
         OrientationSession s(20, 0.01);
         // The first five samples have a magnitude of sqrt(0.04 + 0.25) = 0.54 m/s² and must be
         // passed over. From sample 5 on, the vector is gravity seen at a roll of 10°.
         std::vector<double> ay(20, 0.2), az(20, -0.5);
         for (std::size_t i = 5; i < 20; ++i) {
           ay[i] = -9.81 * std::sin(10 * kOrientRad);
           az[i] = -9.81 * std::cos(10 * kOrientRad);
         }
         s.feed_all(&FusionConfig::ax, "ax", 0.0)
             .feed(&FusionConfig::ay, "ay", ay)
             .feed(&FusionConfig::az, "az", az);
         return s;
       },
       [](const OrientationRun& r) {
         // The attitude found at sample 5 already applies to sample 0: the start looks ahead and
         // does not leave the earlier samples at the identity.
         EXPECT_NEAR(r.roll[0], 10.0, 1e-9);
         EXPECT_NEAR(r.roll.back(), 10.0, 1e-9);
       }},
      {"a speed equal to the gate makes no heading update",
       [] {
         OrientationSession s(20, 0.1);
         s.feed_all(&FusionConfig::gps_speed, "speed", 1.0)
             .feed_all(&FusionConfig::gps_course, "course", 90.0);
         // The speed of 1.0 equals the gate, and only a speed above it may turn the yaw, so the
         // course of 90° has to leave no trace.
         s.config.init_speed_gate = 1.0;
         return s;
       },
       [](const OrientationRun& r) { EXPECT_TRUE(all_equal(r.yaw, 0.0)); }},
      {"an invalid fix makes no heading update",
       [] {
         OrientationSession s(20, 0.1);
         s.feed_all(&FusionConfig::gps_speed, "speed", 10.0)
             .feed_all(&FusionConfig::gps_course, "course", 90.0);
         // Speed and course are those of the next case, where they do turn the yaw; only the
         // validity differs.
         s.add("gps_valid", std::vector<double>(20, 0.0));
         return s;
       },
       [](const OrientationRun& r) { EXPECT_TRUE(all_equal(r.yaw, 0.0)); }},
      {"a moving fix of unknown validity turns the yaw to the course",
       [] {
         OrientationSession s(20, 0.1);
         s.feed_all(&FusionConfig::gps_speed, "speed", 10.0)
             .feed_all(&FusionConfig::gps_course, "course", 90.0);
         s.add("gps_valid", std::vector<double>(20, kOrientNaN));
         return s;
       },
       [](const OrientationRun& r) {
         // The first sample already takes a heading update. With the variances worked out in the
         // 359° case, the gain is 0.1 / (0.1 + 0.01) = 0.91, which turns the yaw by about 82° of
         // the 90° at once.
         EXPECT_GT(r.yaw[0], 80.0);
         EXPECT_NEAR(r.yaw.back(), 90.0, 2.0);
       }},
      {"without a course channel the gyros alone carry the yaw",
       [] {
         OrientationSession s(100, 0.01);
         s.gyro(0, 0, 0.1).feed_all(&FusionConfig::gps_speed, "speed", 10.0);
         // A hundred samples make 99 steps: 99 * 0.01 s * 0.1 rad/s = 0.099 rad, about 5.67°.
         return s;
       },
       [](const OrientationRun& r) { EXPECT_NEAR(r.yaw.back(), 0.099 / kOrientRad, 1e-9); }},
      {"a 359° course against a 1° yaw turns back by 2°, not on by 358°",
       [] {
         OrientationSession s(std::vector<double>{0.0, 0.1});
         // The gyro makes 1° in the single step of 0.1 s. The speed of 0 at sample 0 keeps the
         // course from being used there, so the yaw is 1° when the moving fix arrives.
         s.gyro(0, 0, 10 * kOrientRad)
             .feed(&FusionConfig::gps_speed, "speed", {0.0, 10.0})
             .feed_all(&FusionConfig::gps_course, "course", 359.0);
         return s;
       },
       [](const OrientationRun& r) {
         // P33: held at sample 0 (standing), then one step of 0.1 s (bias, gyro noise).
         const double held = 0.1 * 0.01 / (0.1 + 0.01);
         const double p33 = held + 0.01 * 0.1 + 0.1 * 0.02 * 0.02;
         const double gain = p33 / (p33 + 0.01);
         // The gain comes to about 0.503, so the yaw goes from 1° back by 1.007° and is written as
         // 359.993. An error left unwrapped at 358° would have put it near 181°.
         EXPECT_NEAR(r.yaw[1], 360.0 + 1.0 - 2.0 * gain, 1e-9);
       }},
      {"a yaw of -10° is written 350, and the first sample never turns",
       [] {
         OrientationSession s(std::vector<double>{0.0, 1.0});
         s.gyro(0, 0, -10 * kOrientRad);
         return s;
       },
       [](const OrientationRun& r) {
         // Sample 0 has a rate too, but no earlier stamp to measure a step from.
         EXPECT_EQ(r.yaw[0], 0.0);
         EXPECT_NEAR(r.yaw[1], 350.0, 1e-9);
       }},
      {"nose down: pitch exactly -90 and yaw 0",
       [] {
         OrientationSession s(5, 0.01);
         s.accel(-9.81, 0, 0);
         // The gate is strict, so a width of zero lets no accelerometer sample through, not even
         // one of exactly 9.81. Later updates then cannot disturb the exact angle the start gives.
         s.config.accel_gate = 0.0;  // the start alone
         return s;
       },
       [](const OrientationRun& r) {
         EXPECT_TRUE(all_equal(r.pitch, -90.0));
         EXPECT_TRUE(all_equal(r.yaw, 0.0));
       }},
      {"nose up: pitch exactly 90 and yaw 0",
       [] {
         OrientationSession s(5, 0.01);
         s.accel(9.81, 0, 0);
         s.config.accel_gate = 0.0;
         return s;
       },
       [](const OrientationRun& r) {
         EXPECT_TRUE(all_equal(r.pitch, 90.0));
         EXPECT_TRUE(all_equal(r.yaw, 0.0));
       }},
      {"a step over 1 s turns as 1 s",
       [] {
         OrientationSession s(std::vector<double>{0.0, 5.0});
         s.gyro(0, 0, 0.1);
         return s;
       },
       [](const OrientationRun& r) { EXPECT_NEAR(r.yaw[1], 0.1 / kOrientRad, 1e-9); }},
      {"a repeated or backward stamp turns as 1e-4 s",
       [] {
         OrientationSession s(std::vector<double>{0.0, 0.0, -1.0});
         // The high rate makes the tiny step visible: 100 rad/s * 1e-4 s = 0.01 rad for each of
         // the two steps. The stamp that goes back by 1 s also turns the yaw forward.
         s.gyro(0, 0, 100.0);
         return s;
       },
       [](const OrientationRun& r) {
         EXPECT_NEAR(r.yaw[1], 0.01 / kOrientRad, 1e-9);
         EXPECT_NEAR(r.yaw[2], 0.02 / kOrientRad, 1e-9);
       }},
      {"a NaN stamp is no step",
       [] {
         // Both steps touch the NaN, so neither turns the yaw. The second from 0.0 to 1.0 is not
         // bridged either: the yaw is still 0 at the last sample.
         OrientationSession s(std::vector<double>{0.0, kOrientNaN, 1.0});
         s.gyro(0, 0, 1.0);
         return s;
       },
       [](const OrientationRun& r) { EXPECT_TRUE(all_equal(r.yaw, 0.0)); }},
      {"a car speeding up on fixes held at 10 Hz stays level",
       [] {
         // Cruising for 1 s, then 3 m/s² for 9 s: the held speed steps every tenth sample.
         OrientationSession s(1000, 0.01);
         std::vector<double> ax(1000, 0.0), speed(1000, 10.0);
         for (std::size_t i = 100; i < 1000; ++i) {
           ax[i] = 3.0;
           // Each held step is 3 m/s² * 0.1 s = 0.3 m/s. Differencing neighbouring samples would
           // read 30 m/s² on one sample in ten and 0 on the rest, while an acceleration not
           // removed at all would look like a tilt of atan(3 / 9.81), about 17°.
           speed[i] = 10.0 + 0.3 * std::floor(static_cast<double>(i - 100) / 10);
         }
         s.feed(&FusionConfig::ax, "ax", ax)
             .feed_all(&FusionConfig::ay, "ay", 0.0)
             .feed_all(&FusionConfig::az, "az", -9.81)
             .gyro(0, 0, 0)
             .feed(&FusionConfig::gps_speed, "speed", speed)
             .feed_all(&FusionConfig::gps_course, "course", 0.0);
         return s;
       },
       [](const OrientationRun& r) {
         // The filter settles within 2.5 s of the start of the speeding up.
         for (std::size_t i = 0; i < r.pitch.size(); ++i) {
           const double bound = i < 350 ? 1.0 : 0.2;
           ASSERT_NEAR(r.pitch[i], 0.0, bound) << i;
           ASSERT_NEAR(r.roll[i], 0.0, bound) << i;
         }
       }},
      {"an exactly singular vertical update is skipped, not divided by zero",
       [] {
         // Noiseless accelerometers level: the measurement has no row about the vertical.
         OrientationSession s(10, 0.01);
         std::vector<double> ay(10, 0.0), az(10, -9.81);
         // A lone sideways reading, worth a tilt of about 5.8°, gives the update something to
         // correct. The roll staying at exactly 0 shows that the update was left out as a whole.
         ay[5] = 1.0;
         s.feed_all(&FusionConfig::ax, "ax", 0.0)
             .feed(&FusionConfig::ay, "ay", ay)
             .feed(&FusionConfig::az, "az", az);
         s.config.accel_noise = 0.0;
         return s;
       },
       [](const OrientationRun& r) {
         EXPECT_TRUE(all_equal(r.roll, 0.0));
         EXPECT_TRUE(all_equal(r.pitch, 0.0));
       }},
  };
  for (const OrientationCase& c : cases) {
    SCOPED_TRACE(c.name);
    const OrientationSession s = c.make();
    const OrientationRun r = s.run();
    // The sizes come first because the checks index samples and call back(). A failure here ends
    // the whole test, whereas an ASSERT inside a check only leaves that lambda and the loop goes
    // on.
    ASSERT_EQ(r.roll.size(), s.size());
    ASSERT_EQ(r.pitch.size(), s.size());
    ASSERT_EQ(r.yaw.size(), s.size());
    c.check(r);
  }
}

// The vertical is used only strictly inside the gate: a magnitude off by exactly the gate
// leaves the covariance as if there were no accelerometers.
TEST(OrientationFilter, AccelerometerGateIsStrict) {
  const double gate = 0.5 * 9.81;
  const double at_gate = 9.81 - gate;
  ASSERT_EQ(std::abs(at_gate - 9.81), gate);  // the test's own arithmetic is exact
  // Gives the covariance after two samples, with the accelerometers at the given magnitude or, for
  // nullopt, not wired at all. The covariance shows whether an update took place even when the
  // level reading leaves the angles unchanged.
  auto final_p = [&](std::optional<double> magnitude) {
    OrientationSession s(std::vector<double>{0.0, 0.1});
    if (magnitude) s.accel(0, 0, -*magnitude);
    s.config.accel_gate = 0.5;
    return s.run().final_state.p;
  };
  EXPECT_EQ(final_p(at_gate), final_p(std::nullopt));
  // One representable step towards 9.81 brings the deviation just under the gate, and the update
  // must then show in the covariance.
  EXPECT_NE(final_p(std::nextafter(at_gate, 9.81)), final_p(std::nullopt));
}

// Without a speed the vehicle's own acceleration is taken as zero, so removing it or not
// gives the same attitude, bit for bit.
TEST(OrientationFilter, KinematicCompensationWithoutSpeedChangesNothing) {
  OrientationSession s(300, 0.01);
  std::vector<double> ax(300), ay(300), az(300), wx(300), wz(300);
  // All the wired signals vary, so a compensation that wrongly used the turn rates or
  // accelerations would show up as a difference.
  for (std::size_t i = 0; i < 300; ++i) {
    const double t = 0.01 * static_cast<double>(i);
    ax[i] = 1.5 * std::sin(t);
    ay[i] = -2.0 * std::cos(2 * t);
    az[i] = -9.81 + 0.3 * std::sin(5 * t);
    wx[i] = 0.05 * std::cos(3 * t);
    wz[i] = 0.2 * std::sin(t);
  }
  s.feed(&FusionConfig::ax, "ax", ax)
      .feed(&FusionConfig::ay, "ay", ay)
      .feed(&FusionConfig::az, "az", az)
      .feed(&FusionConfig::wx, "wx", wx)
      .feed(&FusionConfig::wz, "wz", wz);
  s.config.comp_kinematic = true;
  const OrientationRun on = s.run();
  s.config.comp_kinematic = false;
  const OrientationRun off = s.run();
  // The vectors are compared element by element without tolerance, which also rules out NaN in
  // either run.
  EXPECT_EQ(on.roll, off.roll);
  EXPECT_EQ(on.pitch, off.pitch);
  EXPECT_EQ(on.yaw, off.yaw);
}

TEST(OrientationFilter, ReturnsThreeChannelsFromTwoSamples) {
  // A single sample gives no channels at all, even with the accelerometers wired.
  OrientationSession one(1, 0.01);
  one.accel(0, 0, -9.81);
  EXPECT_TRUE(fuse_orientation(one.ds, one.config).empty());

  // No input is wired here: two stamps are enough to get all three channels.
  OrientationSession two(2, 0.01);
  const std::vector<Channel> out = fuse_orientation(two.ds, two.config);
  ASSERT_EQ(out.size(), 3u);
  const char* names[] = {"fused_roll", "fused_pitch", "fused_yaw"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(out[i].name, names[i]);
    EXPECT_EQ(out[i].values.size(), 2u);
    // No time of their own means that the channels lie on the session's time base.
    EXPECT_FALSE(out[i].time.has_value());
  }
}

// The RMS of the estimate (degrees) against the truth (radians); angle errors wrapped.
double rms_error_deg(const std::vector<double>& got_deg, const std::vector<double>& truth_rad) {
  double sum = 0.0;
  for (std::size_t i = 0; i < got_deg.size(); ++i) {
    // Takes the nearest equivalent angle, in [-180, 180]: 359° against a truth of 1° counts as -2°
    // and not 358°. The truth may therefore be signed or unwrapped while the estimate lies in [0,
    // 360).
    const double e = std::remainder(got_deg[i] - truth_rad[i] / kOrientRad, 360.0);
    sum += e * e;
  }
  return std::sqrt(sum / static_cast<double>(got_deg.size()));
}

OrientationRun orientation_of_drive(const testing::SimulatedDrive& drive) {
  return run_orientation_filter(resolve_fusion_inputs(drive.session, drive.config), drive.config);
}

// A minute round the circuit with biased, noisy sensors: the vertical holds the roll and
// pitch to the truth through the corners, where the car's own acceleration is removed. The
// same with the fixes on their own times, 3 ms after the IMU's, read through the inputs.
TEST(OrientationFilter, FollowsTheAttitudeOfASimulatedDrive) {
  for (const bool own_times : {false, true}) {
    SCOPED_TRACE(own_times ? "GPS on its own times" : "GPS on the session times");
    testing::DriveOptions options;
    options.gravity = testing::SimGravity::Flat9_81;
    options.gps_own_times = own_times;
    const testing::SimulatedDrive drive = testing::simulate_drive(options);
    const OrientationRun run = orientation_of_drive(drive);
    ASSERT_EQ(run.roll.size(), drive.truth.t.size());
    const double roll = rms_error_deg(run.roll, drive.truth.roll);
    const double pitch = rms_error_deg(run.pitch, drive.truth.pitch);
    EXPECT_LE(roll, 1.0);
    EXPECT_LE(pitch, 1.0);
    // The prefix keeps the two passes apart, as a property recorded again under the same key
    // replaces the earlier value.
    const std::string key = own_times ? "own_times_" : "";
    RecordProperty(key + "roll_rms_deg", std::to_string(roll));
    RecordProperty(key + "pitch_rms_deg", std::to_string(pitch));
    // The course stands for the heading: the yaw is off by the sideslip in the corners.
    RecordProperty(key + "yaw_rms_deg", std::to_string(rms_error_deg(run.yaw, drive.truth.yaw)));
  }
}

// Without a course the yaw is the gyros' alone: it drifts with their bias but stays finite
// and near the truth. The car's own acceleration is then known only along its heading, so
// sideslip tilts the vertical in the corners: roll and pitch stay within a few degrees.
TEST(OrientationFilter, DriveWithoutCourseKeepsAFiniteBoundedYaw) {
  testing::DriveOptions options;
  options.gravity = testing::SimGravity::Flat9_81;
  options.with_course = false;
  const testing::SimulatedDrive drive = testing::simulate_drive(options);
  const OrientationRun run = orientation_of_drive(drive);
  for (double yaw : run.yaw) {
    ASSERT_TRUE(std::isfinite(yaw));
    ASSERT_GE(yaw, 0.0);
    // The upper end is excluded: a full turn has to be written as 0, not 360.
    ASSERT_LT(yaw, 360.0);
  }
  // The yaw starts at 0 while the drive sets off on its own heading: compare the turn made.
  std::vector<double> turned(run.yaw.size()), truth_turned(run.yaw.size());
  for (std::size_t i = 0; i < run.yaw.size(); ++i) {
    // The difference may jump by 360° where the yaw wraps: from 350 to 10 gives -340 for a true
    // turn of 20. The remainder in rms_error_deg takes that out, so no unwrapping is needed here.
    turned[i] = run.yaw[i] - run.yaw[0];
    truth_turned[i] = drive.truth.yaw[i] - drive.truth.yaw[0];
  }
  const double turn = rms_error_deg(turned, truth_turned);
  const double roll = rms_error_deg(run.roll, drive.truth.roll);
  const double pitch = rms_error_deg(run.pitch, drive.truth.pitch);
  EXPECT_LE(turn, 10.0);
  EXPECT_LE(roll, 5.0);
  EXPECT_LE(pitch, 5.0);
  RecordProperty("turn_rms_deg", std::to_string(turn));
  RecordProperty("roll_rms_deg", std::to_string(roll));
  RecordProperty("pitch_rms_deg", std::to_string(pitch));
}

}  // namespace
}  // namespace vexo::fusion::orientation_test
