// The single-antenna forward filter: where it starts, how it steps, which updates a fix
// brings, and what each update weighs.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "fusion/attitude.h"
#include "fusion_mono/mono_fix_updates.h"
#include "fusion_mono/mono_forward.h"
#include "fusion_mono/mono_propagation.h"
#include "mono_test_session.h"

namespace vexo::fusion {
namespace {

constexpr double kNaNf = std::numeric_limits<double>::quiet_NaN();

// Every step's fix flag, updates and timer.
class StepLog final : public ForwardSink {
 public:
  struct Entry {
    bool fix;
    unsigned updates;
    double timer;
    NominalState x_pred, x_upd;
  };
  void record(const ForwardStep& s) override {
    entries.push_back({s.fix, s.updates, s.straight_timer, s.x_pred, s.x_upd});
  }
  std::vector<Entry> entries;
};

StepLog run_logged(const mono_test::Session& s, const FusionConfig& config = {}) {
  const FusionInputs in = s.inputs();
  const std::size_t f = *mono_start_sample(in);
  StepLog log;
  run_forward(in, config, f, mono_origin((*in.gps.lat)[f], (*in.gps.lon)[f], (*in.gps.alt)[f]),
              log);
  return log;
}

TEST(MonoStartSample, FirstValidFixWithALatitudeOtherThanZero) {
  struct Case {
    const char* what;
    std::vector<double> lat, valid;  // an empty validity: no series
    std::optional<std::size_t> start;
  };
  const Case cases[] = {
      {"latitude 0 is no fix", {0.0, 0.0, 0.8}, {}, 2},
      {"NaN latitude", {kNaNf, 0.8, 0.8}, {}, 1},
      {"invalid fix", {0.8, 0.8, 0.8}, {0, 0, 1}, 2},
      {"NaN validity is valid", {0.8, 0.8, 0.8}, {0, kNaNf, 0}, 1},
      {"no valid fix", {0.8, 0.8, 0.8}, {0, 0, 0}, std::nullopt},
  };
  const std::vector<double> t{0, 1, 2}, lon{0.1, 0.1, 0.1};
  for (const Case& c : cases) {
    FusionInputs in{t, {}, {}};
    in.gps.lat = c.lat;
    in.gps.lon = lon;
    if (!c.valid.empty()) in.gps.valid = c.valid;
    EXPECT_EQ(mono_start_sample(in), c.start) << c.what;
  }
  FusionInputs no_lon{t, {}, {}};
  no_lon.gps.lat = cases[1].lat;
  EXPECT_EQ(mono_start_sample(no_lon), std::nullopt);
}

TEST(MonoStep, HeldWithinATenThousandthAndOneSecond) {
  const std::vector<double> t{0, 0, 5, 5.5};
  struct Case {
    std::size_t i, f;
    double dt;
  };
  const Case cases[] = {{1, 0, 1e-4}, {2, 0, 1.0},  {3, 0, 0.5},
                        {0, 0, 1e-4}, {3, 3, 1e-4}, {2, 2, 0.5}};
  for (const Case& c : cases) EXPECT_EQ(mono_step(t, c.i, c.f), c.dt) << c.i << " from " << c.f;
}

// The covariance step takes Φ by its blocks: it must equal the dense Φ P Φᵀ + Q to rounding,
// for a tilted, turning, biased state and a full covariance.
TEST(MonoPropagation, CovarianceStepIsTheDenseProduct) {
  NominalState x;
  x.q = euler_quat(0.1, -0.2, 2.5);
  x.ba = Vec3(0.1, -0.05, 0.08);
  x.bg = Vec3(0.002, -0.001, 0.0015);
  ImuSample m;
  m.f = Vec3(2.0, -7.5, -9.6);
  m.w = Vec3(0.05, -0.02, 0.6);
  const double dt = 0.01;
  const Mat15 phi = mono_transition(x, m, dt);
  Mat15 a;
  for (int i = 0; i < 15; ++i)
    for (int j = 0; j < 15; ++j) a(i, j) = std::sin(1.3 * i + 0.7 * j * j + 0.1);
  const Mat15 p = a * a.transpose() + Mat15::Identity();
  const MonoConfig config;
  const Mat15 got = predict_covariance(p, phi, config, dt);
  Mat15 dense = phi * p * phi.transpose();
  const double q[4] = {config.sigma_acc, config.sigma_gyro, config.sigma_acc_bias,
                       config.sigma_gyro_bias};
  for (int k = 3; k < 15; ++k) dense(k, k) += q[k / 3 - 1] * q[k / 3 - 1] * dt;
  EXPECT_LT((got - dense).cwiseAbs().maxCoeff(), 1e-12 * dense.cwiseAbs().maxCoeff());
  EXPECT_EQ(got, got.transpose());
}

TEST(MonoForward, AHeldGpsUpdatesOnceEachReceiverFix) {
  const StepLog log = run_logged(mono_test::drive({{3.0, 0.0, 0.0}}, 10.0));
  ASSERT_EQ(log.entries.size(), 300u);
  for (std::size_t k = 0; k < log.entries.size(); ++k) {
    const auto& e = log.entries[k];
    EXPECT_EQ(e.fix, k % 10 == 0) << k;
    if (k % 10 != 0) EXPECT_EQ(e.updates, 0u) << k;
    if (k % 10 == 0) EXPECT_NE(e.updates & kUpdatePosition, 0u) << k;
  }
}

TEST(MonoForward, WhichUpdatesAFixBrings) {
  // The second fix (sample 10), long before the straight-line timer allows a recalibration.
  struct Case {
    const char* what;
    double speed;
    bool has_speed, has_course;
    unsigned updates;
  };
  const unsigned moving = kUpdatePosition | kUpdateVelocity | kUpdateConstraints;
  const Case cases[] = {
      {"just below the standstill speed", 0.29, true, true, kUpdateZupt},
      {"just above it", 0.31, true, true, moving},
      // A receiver without a course: the speed still tells a standstill, and the velocity
      // goes unmeasured rather than measured as zero.
      {"no course, parked", 0.29, true, false, kUpdateZupt},
      {"no course, moving", 10.0, true, false, kUpdatePosition | kUpdateConstraints},
      {"no speed", 10.0, false, true, kUpdatePosition | kUpdateConstraints},
  };
  for (const Case& c : cases) {
    mono_test::Session s = mono_test::drive({{0.5, 0.0, 0.0}}, c.speed);
    if (!c.has_speed) s.gps.speed.reset();
    if (!c.has_course) s.gps.course.reset();
    const StepLog log = run_logged(s);
    EXPECT_EQ(log.entries[10].updates, c.updates) << c.what;
  }
}

TEST(MonoForward, StraightRecalibrationWaitsTwoSecondsFirstThenOne) {
  // A lateral jolt over samples 300-304 resets the timer to 0.
  mono_test::Session s = mono_test::drive({{6.0, 0.0, 0.0}}, 10.0);
  for (std::size_t i = 300; i < 305; ++i) (*s.imu.ay)[i] = 2.0;
  const StepLog log = run_logged(s);
  std::vector<std::size_t> recal;
  for (std::size_t k = 0; k < log.entries.size(); ++k) {
    if (log.entries[k].updates & kUpdateHeading) recal.push_back(k);
  }
  ASSERT_GE(recal.size(), 3u);
  EXPECT_EQ(recal[0], 200u);  // the timer starts at -1 s
  std::size_t after_jolt = 0;
  for (std::size_t k : recal) {
    if (k >= 300) {
      after_jolt = k;
      break;
    }
  }
  EXPECT_EQ(after_jolt, 410u);
  EXPECT_EQ(log.entries[304].timer, 0.0);
}

MonoFilter unit_filter() {
  MonoFilter filter;
  filter.P = Mat15::Identity();
  return filter;
}

TEST(MonoUpdates, MeasurementNoise) {
  // With a unit prior the variance left is R / (1 + R), which shows the R each one used.
  struct Case {
    const char* what;
    int state;
    double variance;  // after the update
    bool (*apply)(MonoFilter&);
  };
  const Case cases[] = {
      {"exact GPS: 0.25 m²", 0, 0.25 / 1.25,
       [](MonoFilter& f) { return update_position(f, GnssFix{Vec3(0.1, 0.1, 0.1)}); }},
      {"GPS not exact: sigma_pos_h²", 0, 9.0 / 10.0,
       [](MonoFilter& f) {
         f.gps_exact = false;
         return update_position(f, GnssFix{Vec3(0.1, 0.1, 0.1)});
       }},
      {"vertical with sigma_pos_v²", 2, 25.0 / 26.0,
       [](MonoFilter& f) { return update_position(f, GnssFix{Vec3(0.1, 0.1, 0.1)}); }},
      {"no height: the vertical stays unmeasured", 2, 1.0,
       [](MonoFilter& f) { return update_position(f, GnssFix{Vec3(0.1, 0.1, kNaNf)}); }},
      {"no height: the horizontal still is", 1, 0.25 / 1.25,
       [](MonoFilter& f) { return update_position(f, GnssFix{Vec3(0.1, 0.1, kNaNf)}); }},
      {"lateral constraint in a corner: 100 (m/s)²", kVel + 1, 100.0 / 101.0,
       [](MonoFilter& f) { return update_constraints(f, 3.5); }},
      {"lateral constraint on a straight", kVel + 1, 0.01 / 1.01,
       [](MonoFilter& f) { return update_constraints(f, 2.5); }},
      {"zero velocity", kVel, 0.0004 / 1.0004, [](MonoFilter& f) { return update_zupt(f); }},
  };
  for (const Case& c : cases) {
    MonoFilter filter = unit_filter();
    ASSERT_TRUE(c.apply(filter)) << c.what;
    EXPECT_NEAR(filter.P(c.state, c.state), c.variance, 1e-12) << c.what;
  }
}

TEST(MonoUpdates, GateRejectsAndLeavesTheFilterAlone) {
  MonoFilter filter = unit_filter();
  // 10 m off with a variance of 1.25 m² per axis: d² / 3 = 80 > 25.
  EXPECT_FALSE(update_position(filter, GnssFix{Vec3(10, 10, 10)}));
  EXPECT_EQ(filter.P, Mat15::Identity());
  EXPECT_EQ(filter.x.p, Vec3::Zero());
}

TEST(MonoUpdates, YawInnovationTakesTheShortWay) {
  // Heading 5°, course 355°: the innovation is -10°, not 350° (which the gate would drop).
  MonoFilter filter = unit_filter();
  filter.x.q = Quat{0, 0, std::sin(5 * kMonoDegToRad / 2), std::cos(5 * kMonoDegToRad / 2)};
  ASSERT_TRUE(update_heading(filter, 355 * kMonoDegToRad));
  const Mat3 R = rotation_matrix(filter.x.q);
  const double gain = 1.0 / (1.0 + std::pow(2 * kMonoDegToRad, 2));
  EXPECT_NEAR(std::atan2(R(1, 0), R(0, 0)) / kMonoDegToRad, 5.0 - 10.0 * gain, 1e-9);
}

}  // namespace
}  // namespace vexo::fusion
