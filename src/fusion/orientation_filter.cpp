#include "fusion/orientation_filter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "fusion/fused_channel.h"

namespace vexo::fusion {

namespace {

using Mat6 = Eigen::Matrix<double, 6, 6>;
using Vec6 = Eigen::Matrix<double, 6, 1>;
using Mat63 = Eigen::Matrix<double, 6, 3>;

constexpr double kGravity = 9.81;  // this mode's round figure, not the standard 9.80665
constexpr double kHeadingVariance = 0.1 * 0.1;  // rad²
constexpr double kMinStep = 1e-4;               // s: a repeated or backward stamp
constexpr double kMaxStep = 1.0;                // s: a gap in the log
constexpr double kDegPerRad = 57.29577951308232;
constexpr double kRadPerDeg = 0.017453292519943295;

// Attitude, gyro bias and the covariance of their errors: δθ is a small rotation in body
// axes applied on the right of q, δb the bias error.
struct AttitudeState {
  Quat q;
  Vec3 b = Vec3::Zero();
  Mat6 p = 0.1 * Mat6::Identity();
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

void correct(AttitudeState& s, const Vec6& dx) {
  s.q = s.q * small_rotation_quat(dx.head<3>());
  s.b += dx.tail<3>();
}

// The level attitude the accelerometers give at the first sample that reads more than
// 1 m/s² (below that the vehicle is in free fall or the channel is dead); identity if none.
Quat initial_attitude(const ImuSeries& imu, std::size_t n) {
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
void predict(AttitudeState& s, const Vec3& w, double dt, double q_theta, double q_bias) {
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
void subtract_gain(Mat6& p, const Eigen::Matrix<double, 6, Rows>& k,
                   const Eigen::Matrix<double, 6, Rows>& pht) {
  for (int j = 0; j < 6; ++j)
    for (int i = j; i < 6; ++i) {
      p(i, j) -= k.row(i).dot(pht.row(j));
      p(j, i) = p(i, j);
    }
}

// The inverse of a 3 × 3 matrix by its adjugate; none when its determinant is exactly zero.
std::optional<Mat3> inverse_unless_singular(const Mat3& m) {
  Mat3 adj;
  adj(0, 0) = m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1);
  adj(0, 1) = m(0, 2) * m(2, 1) - m(0, 1) * m(2, 2);
  adj(0, 2) = m(0, 1) * m(1, 2) - m(0, 2) * m(1, 1);
  adj(1, 0) = m(1, 2) * m(2, 0) - m(1, 0) * m(2, 2);
  adj(1, 1) = m(0, 0) * m(2, 2) - m(0, 2) * m(2, 0);
  adj(1, 2) = m(0, 2) * m(1, 0) - m(0, 0) * m(1, 2);
  adj(2, 0) = m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0);
  adj(2, 1) = m(0, 1) * m(2, 0) - m(0, 0) * m(2, 1);
  adj(2, 2) = m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0);
  const double det = m(0, 0) * adj(0, 0) + m(0, 1) * adj(1, 0) + m(0, 2) * adj(2, 0);
  if (det == 0.0) return std::nullopt;
  return adj * (1.0 / det);
}

// The heading's direction in navigation axes, horizontal: forward and right of the car. Read
// straight from R's first column; straight up or down the yaw is 0.
struct Heading {
  Vec3 forward, right;
};
Heading heading_of(const Mat3& r) {
  const double horizontal = std::sqrt(r(0, 0) * r(0, 0) + r(1, 0) * r(1, 0));
  const bool level_enough = std::abs(r(2, 0)) < 1.0 && horizontal > 0.0;
  const double c = level_enough ? r(0, 0) / horizontal : 1.0;
  const double s = level_enough ? r(1, 0) / horizontal : 0.0;
  return {{c, s, 0.0}, {-s, c, 0.0}};
}

// The vertical against the GPS. Besides gravity the accelerometers read the car's own
// acceleration, which the GPS gives only as a mean between fixes, held until the next one,
// late and noisy: an accelerometer sample compared with a derivative of the held fixes is off
// by the lag in every transient and by the speed noise over a tenth of a second, and a car
// braking or turning in reads tilted by degrees. So the specific force is summed in
// navigation axes, and the vertical is measured at the GPS updates over a window of at least
// kWindow seconds: the mean specific force less the mean acceleration that the GPS readings
// at the window's two ends give over the same times.
//
// With a course the readings are the velocity (north, east) and the acceleration is their
// chord: it holds through sideslip, where the path turns faster or slower than the nose.
// Without one the speed's chord is taken along the mean heading, and the turn from speed ×
// yaw rate at each sample, both in the filter's own heading, which then cancels out: read
// from a yaw that nothing measures, the velocity would turn with every correction of it.
class GpsWindow {
 public:
  static constexpr double kWindow = 0.7;        // s: the speed noise over it is small
  static constexpr double kMaxWindow = 3.0;     // s: past that, a gap in the fixes
  static constexpr double kMarkSpacing = 0.05;  // s: a GPS faster than 20 Hz is read at 20 Hz
  static constexpr double kStandStill = 1.0;    // s: an unchanged fix still closes a window

  explicit GpsWindow(bool has_course) : has_course_(has_course) {}

  // The sample's specific force in navigation axes over its step, and the heading's forward
  // direction; without a course, the acceleration of the turn (speed × yaw rate, to the
  // right of the heading).
  void add(const Vec3& f_n, const Vec3& forward, const Vec3& turn, double dt) {
    sum_ += f_n * dt;
    forward_sum_ += forward * dt;
    turn_sum_ += turn * dt;
    covered_ += dt;
  }

  // Whether the GPS reading at `t` closes a window: a new fix, or the same one held for a
  // second (a car standing still, or cruising, reads the same).
  bool is_mark(double t, bool changed) const {
    if (count_ == 0) return true;
    const double since = t - marks_[(head_ + kMarks - 1) % kMarks].t;
    return since >= kMarkSpacing && (changed || since >= kStandStill);
  }

  struct Mean {
    Vec3 vertical;  // the mean specific force less the mean acceleration, navigation axes
    double accel;   // the magnitude of that mean acceleration
    double age;     // s from the window's middle to its end
  };
  // Marks `t` with the GPS reading there: the velocity in navigation axes with a course, the
  // speed in x without. The mean over the window this closes, if one of kWindow to
  // kMaxWindow seconds ends here.
  std::optional<Mean> mark(double t, const Vec3& reading) {
    marks_[head_] = {t, reading, sum_, forward_sum_, turn_sum_, covered_};
    head_ = (head_ + 1) % kMarks;
    count_ = std::min(count_ + 1, kMarks);
    for (std::size_t back = 2; back <= count_; ++back) {
      const Mark& m = marks_[(head_ + kMarks - back) % kMarks];
      const double span = t - m.t;
      if (span < kWindow) continue;
      const double covered = covered_ - m.covered;
      if (span > kMaxWindow || !(covered > 0.5 * span)) return std::nullopt;
      const Vec3 a = has_course_ ? Vec3((reading - m.reading) / span)
                                 : Vec3((reading.x() - m.reading.x()) / span *
                                            (forward_sum_ - m.forward_sum) / covered +
                                        (turn_sum_ - m.turn_sum) / covered);
      return Mean{(sum_ - m.sum) / covered - a, a.norm(), 0.5 * span};
    }
    return std::nullopt;
  }

 private:
  struct Mark {
    double t = 0;
    Vec3 reading = Vec3::Zero();
    Vec3 sum = Vec3::Zero();
    Vec3 forward_sum = Vec3::Zero();
    Vec3 turn_sum = Vec3::Zero();
    double covered = 0;
  };
  static constexpr std::size_t kMarks = 64;  // 3 s at 20 Hz
  bool has_course_;
  std::array<Mark, kMarks> marks_{};
  std::size_t head_ = 0, count_ = 0;
  Vec3 sum_ = Vec3::Zero();
  Vec3 forward_sum_ = Vec3::Zero();
  Vec3 turn_sum_ = Vec3::Zero();
  double covered_ = 0;
};

// What the accelerometers say of the vertical at a sample, and how far to trust it.
struct Vertical {
  Vec3 f;           // the specific force less the car's own acceleration, body axes
  double variance;  // m²/s⁴ per axis
  double age;       // s from the middle of the time it stands for to now
};

// The accelerometers as the vertical. Without a speed (or with the compensation turned off)
// the car's own acceleration is taken as zero and each sample is read as it is; otherwise
// over the GPS windows above. A window whose mean acceleration is large is trusted less, in
// proportion (kDynamicShare of it as a standard deviation): that is where what the GPS
// cannot see (sideslip read as heading, the antenna's own motion) weighs most.
class VerticalReference {
 public:
  static constexpr double kDynamicShare = 0.5;

  VerticalReference(const FusionConfig& config, const GpsSeries& gps)
      : windowed_(config.comp_kinematic && gps.speed.has_value()),
        has_course_(gps.course.has_value()),
        variance_(config.accel_noise * config.accel_noise),
        window_(has_course_) {}

  // `w_raw` the gyro rates before the bias estimate; `v` and `course` the held GPS speed and
  // course (course 0 when there is none), `fix_ok` whether the fix is valid.
  std::optional<Vertical> at_sample(double t, double dt, const Vec3& f, const Mat3& r,
                                    const Vec3& w_raw, double v, double course, bool fix_ok) {
    if (!windowed_) return Vertical{f, variance_, 0.0};
    std::optional<Vertical> out;
    const Heading heading = heading_of(r);
    const double speed = std::max(v, 0.0);
    if (dt > 0 && f.allFinite() && std::isfinite(v)) {
      // The raw rate: the yaw rate's bias is not measured without a course.
      const Vec3 turn =
          has_course_ ? Vec3::Zero() : Vec3(speed * r.row(2).dot(w_raw) * heading.right);
      window_.add(r * f, heading.forward, turn, dt);
    }
    const bool changed = v != last_v_ || course != last_course_;
    last_v_ = v;
    last_course_ = course;
    if (fix_ok && std::isfinite(v) && std::isfinite(course) && window_.is_mark(t, changed)) {
      const double c = course * kRadPerDeg;
      const Vec3 reading =
          has_course_ ? Vec3(speed * std::cos(c), speed * std::sin(c), 0.0) : Vec3(speed, 0, 0);
      if (const auto mean = window_.mark(t, reading)) {
        const double sd = kDynamicShare * mean->accel;
        out = Vertical{r.transpose() * mean->vertical, variance_ + sd * sd, mean->age};
      }
    }
    return out;
  }

 private:
  bool windowed_, has_course_;
  double variance_;
  GpsWindow window_;
  double last_v_ = std::numeric_limits<double>::quiet_NaN();
  double last_course_ = std::numeric_limits<double>::quiet_NaN();
};

// The accelerometer as the vertical: it measures h = Rᵀ (0, 0, −g). Read at one sample,
// H = [[h×], 0]. A mean over a window measures the attitude error at the window's middle,
// `age` seconds back, which the bias error has turned since: H = [[h×], age [h×]]. So
// H = [h×] G with G = [I, age I], and the products take P by its two column blocks.
void gravity_update(AttitudeState& s, const Mat3& r, const Vec3& f, double r_acc, double age) {
  const Vec3 h = -kGravity * r.row(2).transpose();
  const Mat3 hx = skew(h);
  const Mat63 pgt = s.p.leftCols<3>() + age * s.p.rightCols<3>();
  const Mat63 pht = pgt * hx.transpose();
  Mat3 innovation_cov = hx * (pht.topRows<3>() + age * pht.bottomRows<3>());
  innovation_cov.diagonal().array() += r_acc;
  const std::optional<Mat3> inv = inverse_unless_singular(innovation_cov);
  if (!inv) return;
  const Mat63 k = pht * *inv;
  correct(s, k * (f - h));
  subtract_gain<3>(s.p, k, pht);
}

// The course as the yaw: H = (0, 0, 1, 0, 0, 0).
void heading_update(AttitudeState& s, double innovation) {
  const double innovation_var = s.p(2, 2) + kHeadingVariance;
  if (std::abs(innovation_var) <= 1e-12) return;
  const Vec6 pht = s.p.col(2);
  const Vec6 k = pht * (1.0 / innovation_var);
  correct(s, k * innovation);
  subtract_gain<1>(s.p, k, pht);
}

double time_step(std::span<const double> t, std::size_t k) {
  if (k == 0) return 0.0;
  const double step = t[k] - t[k - 1];
  if (std::isnan(step)) return 0.0;  // a NaN stamp: no step
  return std::min(kMaxStep, std::max(kMinStep, step));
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
    if (has_accel) s.q = initial_attitude(imu, n);
    const double q_theta = config.gyro_noise * config.gyro_noise;
    const double q_bias =
        2.0 * config.gyro_bias_std * config.gyro_bias_std / std::max(config.gyro_bias_tau, 1.0);
    const double gate = config.accel_gate * kGravity;
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    run.roll.assign(n, kNaN);
    run.pitch.assign(n, kNaN);
    run.yaw.assign(n, kNaN);
    VerticalReference vertical(config, gps);
    for (std::size_t k = 0; k < n; ++k) {
      const double dt = time_step(in.t, k);
      const Vec3 w_raw(at(imu.wx, k, 0.0), at(imu.wy, k, 0.0), at(imu.wz, k, 0.0));
      const Vec3 w = w_raw - s.b;
      const double v = at(gps.speed, k, 0.0);
      const double course = at(gps.course, k, 0.0);
      const bool fix_invalid = gps.valid && (*gps.valid)[k] == 0.0;

      if (dt > 0) predict(s, w, dt, q_theta, q_bias);

      if (has_accel) {
        const Vec3 f((*imu.ax)[k], (*imu.ay)[k], (*imu.az)[k]);
        const Mat3 r = rotation_matrix(s.q);
        if (const auto m = vertical.at_sample(in.t[k], dt, f, r, w_raw, v, course, !fix_invalid)) {
          const double magnitude = m->f.norm();
          if (std::isfinite(magnitude) && std::abs(magnitude - kGravity) < gate)
            gravity_update(s, r, m->f, m->variance, m->age);
        }
      }

      // Without a course channel there is nothing to measure the heading against: reading
      // it as north would pull every drive's yaw to 0, so the gyros alone carry the yaw.
      const bool course_ok = gps.course && std::isfinite(course);
      if (!fix_invalid && v > config.init_speed_gate && course_ok) {
        heading_update(s, wrap_pi(course * kRadPerDeg - yaw_of(rotation_matrix(s.q))));
      } else {
        // Unmeasured, the yaw's variance grows with the bias's without bound, and the
        // vertical (which sees a turn about the body's down axis once the car leans) would
        // then turn the heading by tens of degrees for a few tenths of m/s² it cannot
        // explain. Between course fixes the yaw is held to what the gyros make of it.
        heading_update(s, 0.0);
      }

      const Mat3 r = rotation_matrix(s.q);
      const EulerAngles e = euler_angles(r);
      run.roll[k] = e.roll * kDegPerRad;
      // Straight up or down the pitch is written as the exact right angle.
      run.pitch[k] = std::abs(r(2, 0)) < 1.0 ? e.pitch * kDegPerRad : (r(2, 0) < 0 ? 90.0 : -90.0);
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
