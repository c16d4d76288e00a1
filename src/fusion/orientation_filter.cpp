#include "fusion/orientation_filter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "fusion/fused_channel.h"
#include "fusion/small_inverse.h"
#include "fusion/vertical_reference.h"

namespace vexo::fusion {

namespace {

using AttitudeCov = Eigen::Matrix<double, 6, 6>;
using AttitudeError = Eigen::Matrix<double, 6, 1>;
using AttitudeGain3 = Eigen::Matrix<double, 6, 3>;

constexpr double kOrientationGravity = 9.81;  // this mode's round figure, not the standard 9.80665
constexpr double kHeadingVariance = 0.1 * 0.1;  // rad²
constexpr double kAttitudeMinStep = 1e-4;       // s: a repeated or backward stamp
constexpr double kAttitudeMaxStep = 1.0;        // s: a gap in the log
constexpr double kAttitudeDegPerRad = 57.29577951308232;
constexpr double kCourseRadPerDeg = 0.017453292519943295;

// Attitude, gyro bias and the covariance of their errors: δθ is a small rotation in body
// axes applied on the right of q, δb the bias error.
struct AttitudeState {
  Quat q;
  Vec3 b = Vec3::Zero();
  AttitudeCov p = 0.1 * AttitudeCov::Identity();
};

// exp(u) by its series where every step and correction lies, |u/2| ≤ 0.05: as exact as
// sin and cos there (within half an ulp), at a fraction of their cost.
Quat small_rotation_quat(const Vec3& u) {
  const Vec3 h = 0.5 * u;
  const double n2 = h.squaredNorm();
  if (!(n2 <= 0.0025)) return rotation_quat(u);
  const double sin_ratio =
      1 + n2 * (-1.0 / 6 + n2 * (1.0 / 120 + n2 * (-1.0 / 5040 + n2 * (1.0 / 362880))));
  const double cos_n =
      1 + n2 * (-1.0 / 2 + n2 * (1.0 / 24 + n2 * (-1.0 / 720 + n2 * (1.0 / 40320))));
  return {h.x() * sin_ratio, h.y() * sin_ratio, h.z() * sin_ratio, cos_n};
}

// The yaw of R, 0 straight up or down. R's first column is cos(pitch) times the heading's
// direction, so atan2 needs no division by it.
double yaw_of(const Mat3& r) {
  return std::abs(r(2, 0)) < 1.0 ? std::atan2(r(1, 0), r(0, 0)) : 0.0;
}

void correct_attitude(AttitudeState& s, const AttitudeError& dx) {
  s.q = s.q * small_rotation_quat(dx.head<3>());
  s.b += dx.tail<3>();
}

// The level attitude the accelerometers give at the first sample that reads more than
// 1 m/s² (below that the vehicle is in free fall or the channel is dead); identity if none.
Quat level_start(const ImuSeries& imu, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) {
    const double ax = (*imu.ax)[k], ay = (*imu.ay)[k], az = (*imu.az)[k];
    if (std::sqrt(ax * ax + ay * ay + az * az) > 1.0)
      return euler_quat(std::atan2(-ay, -az), std::atan2(ax, std::sqrt(ay * ay + az * az)), 0.0);
  }
  return {};
}

// P is kept exactly symmetric (each step writes one value into both triangles), so that the
// updates read H P as (P Hᵀ)ᵀ instead of multiplying it out.
//
// q ← q ⊗ exp(ω dt) and P ← F P Fᵀ + Q with F = [[M, −dt I], [0, I]], M = I − [θ×], taken by
// 3 × 3 blocks: the identity and scalar blocks of F cost nothing.
void predict_attitude(AttitudeState& s, const Vec3& w, double dt, double q_theta, double q_bias) {
  const Vec3 theta = w * dt;
  s.q = s.q * small_rotation_quat(theta);
  const Mat3 m = Mat3::Identity() - skew(theta);
  const Mat3 c = s.p.bottomRightCorner<3, 3>();
  const Mat3 mb = m * s.p.topRightCorner<3, 3>();
  Mat3 a =
      m * s.p.topLeftCorner<3, 3>() * m.transpose() - dt * (mb + mb.transpose()) + (dt * dt) * c;
  a = 0.5 * (a + a.transpose());
  a.diagonal().array() += q_theta * dt;
  const Mat3 b = mb - dt * c;
  s.p.topLeftCorner<3, 3>() = a;
  s.p.topRightCorner<3, 3>() = b;
  s.p.bottomLeftCorner<3, 3>() = b.transpose();
  s.p.diagonal().tail<3>().array() += q_bias * dt;
}

// P ← (I − K H) P = P − K (P Hᵀ)ᵀ, one triangle computed and mirrored.
template <int Rows>
void reduce_by_gain(AttitudeCov& p, const Eigen::Matrix<double, 6, Rows>& k,
                    const Eigen::Matrix<double, 6, Rows>& pht) {
  for (int j = 0; j < 6; ++j)
    for (int i = j; i < 6; ++i) {
      p(i, j) -= k.row(i).dot(pht.row(j));
      p(j, i) = p(i, j);
    }
}

// The accelerometer as the vertical: it measures h = Rᵀ (0, 0, −g). Read at one sample,
// H = [[h×], 0]. A mean over a window measures the attitude error at the window's middle,
// `age` seconds back, which the bias error has turned since: H = [[h×], age [h×]]. So
// H = [h×] G with G = [I, age I], and the products take P by its two column blocks.
void update_vertical(AttitudeState& s, const Mat3& r, const Vec3& f, double r_acc, double age) {
  const Vec3 h = -kOrientationGravity * r.row(2).transpose();
  const Mat3 hx = skew(h);
  const AttitudeGain3 pgt = s.p.leftCols<3>() + age * s.p.rightCols<3>();
  const AttitudeGain3 pht = pgt * hx.transpose();
  Mat3 innovation_cov = hx * (pht.topRows<3>() + age * pht.bottomRows<3>());
  innovation_cov.diagonal().array() += r_acc;
  const std::optional<Mat3> inv = adjugate_inverse<3>(innovation_cov);
  if (!inv) return;
  const AttitudeGain3 k = pht * *inv;
  correct_attitude(s, k * (f - h));
  reduce_by_gain<3>(s.p, k, pht);
}

// The course as the yaw: H = (0, 0, 1, 0, 0, 0).
void update_yaw(AttitudeState& s, double innovation) {
  const double innovation_var = s.p(2, 2) + kHeadingVariance;
  if (std::abs(innovation_var) <= 1e-12) return;
  const AttitudeError pht = s.p.col(2);
  const AttitudeError k = pht * (1.0 / innovation_var);
  correct_attitude(s, k * innovation);
  reduce_by_gain<1>(s.p, k, pht);
}

double attitude_step(std::span<const double> t, std::size_t k) {
  if (k == 0) return 0.0;
  const double step = t[k] - t[k - 1];
  if (std::isnan(step)) return 0.0;  // a NaN stamp: no step
  return std::min(kAttitudeMaxStep, std::max(kAttitudeMinStep, step));
}

}  // namespace

OrientationRun run_orientation_filter(const FusionInputs& in, const FusionConfig& config) {
  OrientationRun run;
  AttitudeState s;
  const std::size_t n = in.t.size();
  const ImuSeries& imu = in.imu;
  const GpsSeries& gps = in.gps;
  const bool has_accel = imu.ax && imu.ay && imu.az;
  if (n >= 2) {
    if (has_accel) s.q = level_start(imu, n);
    const double q_theta = config.gyro_noise * config.gyro_noise;
    const double q_bias =
        2.0 * config.gyro_bias_std * config.gyro_bias_std / std::max(config.gyro_bias_tau, 1.0);
    const double gate = config.accel_gate * kOrientationGravity;
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    run.roll.assign(n, kNaN);
    run.pitch.assign(n, kNaN);
    run.yaw.assign(n, kNaN);
    VerticalReference vertical(config, gps);
    for (std::size_t k = 0; k < n; ++k) {
      const double dt = attitude_step(in.t, k);
      const Vec3 w_raw(at(imu.wx, k, 0.0), at(imu.wy, k, 0.0), at(imu.wz, k, 0.0));
      const Vec3 w = w_raw - s.b;
      const double v = at(gps.speed, k, 0.0);
      const double course = at(gps.course, k, 0.0);
      const bool fix_invalid = gps.valid && (*gps.valid)[k] == 0.0;

      if (dt > 0) predict_attitude(s, w, dt, q_theta, q_bias);

      if (has_accel) {
        const Vec3 f((*imu.ax)[k], (*imu.ay)[k], (*imu.az)[k]);
        const Mat3 r = rotation_matrix(s.q);
        if (const auto m = vertical.at_sample(in.t[k], dt, f, r, w_raw, v, course, !fix_invalid)) {
          const double magnitude = m->f.norm();
          if (std::isfinite(magnitude) && std::abs(magnitude - kOrientationGravity) < gate)
            update_vertical(s, r, m->f, m->variance, m->age);
        }
      }

      // Without a course channel there is nothing to measure the heading against: reading
      // it as north would pull every drive's yaw to 0, so the gyros alone carry the yaw.
      const bool course_ok = gps.course && std::isfinite(course);
      if (!fix_invalid && v > config.init_speed_gate && course_ok) {
        update_yaw(s, wrap_pi(course * kCourseRadPerDeg - yaw_of(rotation_matrix(s.q))));
      } else {
        // Unmeasured, the yaw's variance grows with the bias's without bound, and the
        // vertical (which sees a turn about the body's down axis once the car leans) would
        // then turn the heading by tens of degrees for a few tenths of m/s² it cannot
        // explain. Between course fixes the yaw is held to what the gyros make of it.
        update_yaw(s, 0.0);
      }

      const Mat3 r = rotation_matrix(s.q);
      const EulerAngles e = euler_angles(r);
      run.roll[k] = e.roll * kAttitudeDegPerRad;
      // Straight up or down the pitch is written as the exact right angle.
      run.pitch[k] =
          std::abs(r(2, 0)) < 1.0 ? e.pitch * kAttitudeDegPerRad : (r(2, 0) < 0 ? 90.0 : -90.0);
      run.yaw[k] = yaw_degrees(e.yaw);
    }
  }
  run.final_state = {s.q, s.b, s.p};
  return run;
}

std::vector<Channel> fuse_orientation(const Dataset& ds, const FusionConfig& config) {
  if (ds.time.size() < 2) return {};
  OrientationRun run = run_orientation_filter(resolve_fusion_inputs(ds, config), config);
  std::vector<Channel> out;
  out.push_back(fused_channel("fused_roll", run.roll));
  out.push_back(fused_channel("fused_pitch", run.pitch));
  out.push_back(fused_channel("fused_yaw", run.yaw));
  return out;
}

}  // namespace vexo::fusion
