/*
 * Turns one GPS fix and the vehicle's constraints into measurement rows, residuals and variances
 * for the fifteen-state error filter. Each update reads the attitude and state from the filter
 * again, so a later one starts from what the earlier ones left, and their order matters. Attitude
 * errors are small rotations in body axes, R(I + [δθ]×), and every attitude row here follows from
 * that form. The result of each update is a flag, collected into a bit set for the history's
 * record.
 */
#include "fusion_mono/mono_fix_updates.h"

#include <Eigen/Geometry>
#include <cmath>

#include "fusion_mono/mono_updates.h"

namespace vexo::fusion {

namespace {

using Row15 = Eigen::Matrix<double, 1, 15>;

}  // namespace

bool update_position(MonoFilter& filter, const GnssFix& fix) {
  const MonoConfig& c = filter.config;
  const Mat3 R = rotation_matrix(filter.x.q);
  // The filter's position is the IMU's, while the fix is the antenna's: the lever arm, turned into
  // the local frame, bridges the two.
  const Vec3 y = fix.z_p - (filter.x.p + R * filter.lever);
  Eigen::Matrix<double, 3, 15> H = Eigen::Matrix<double, 3, 15>::Zero();
  H.block<3, 3>(0, kPos) = Mat3::Identity();
  // From R(I + [δθ]×)l = Rl − R[l]×δθ; a zero lever arm leaves the position row blind to attitude.
  H.block<3, 3>(0, kAtt) = -R * skew(filter.lever);
  // An exact GPS gets a variance of 0.25 m², a sigma of 0.5 m, north and east only; the height
  // keeps its configured sigma.
  const double h = filter.gps_exact ? 0.25 : c.sigma_pos_h * c.sigma_pos_h;
  if (std::isfinite(fix.z_p(2))) {
    return vector_update<3>(filter, H, y,
                            Vec3(h, h, c.sigma_pos_v * c.sigma_pos_v).asDiagonal().toDenseMatrix(),
                            c.gate_chi2);
  }
  // No height: the north and east rows alone, gated per degree of freedom as ever.
  const Eigen::Matrix<double, 2, 15> H2 = H.topRows<2>();
  return vector_update<2>(filter, H2, y.head<2>(),
                          Eigen::Vector2d(h, h).asDiagonal().toDenseMatrix(), c.gate_chi2);
}

bool update_velocity(MonoFilter& filter, const Vec3& z_v, const Vec3& w_m) {
  const MonoConfig& c = filter.config;
  const Mat3 R = rotation_matrix(filter.x.q);
  // The antenna's extra velocity from rotation, ω × l in body axes, with the gyro bias taken off
  // the measured rate.
  const Vec3 wl = (w_m - filter.x.bg).cross(filter.lever);
  const Vec3 y = z_v - (filter.x.v + R * wl);
  Eigen::Matrix<double, 3, 15> H = Eigen::Matrix<double, 3, 15>::Zero();
  H.block<3, 3>(0, kVel) = Mat3::Identity();
  H.block<3, 3>(0, kAtt) = -R * skew(wl);
  // A larger gyro bias lowers the rate, and −δb × l = l × δb gives the positive sign.
  H.block<3, 3>(0, kGyroBias) = R * skew(filter.lever);
  const double h = c.sigma_vel_h * c.sigma_vel_h;
  return vector_update<3>(filter, H, y,
                          Vec3(h, h, c.sigma_vel_v * c.sigma_vel_v).asDiagonal().toDenseMatrix(),
                          c.gate_chi2);
}

bool update_constraints(MonoFilter& filter, double f_y) {
  const MonoConfig& c = filter.config;
  const Mat3 R = rotation_matrix(filter.x.q);
  const Vec3 vb = R.transpose() * filter.x.v;
  Eigen::Matrix<double, 2, 15> H = Eigen::Matrix<double, 2, 15>::Zero();
  H.block<1, 3>(0, kVel) = R.col(1).transpose();
  // With vb = Rᵀv, an attitude error changes vb by vb × δθ; these are the second and third rows of
  // [vb]×. The forward speed vb.x thus ties sideways velocity to heading and vertical velocity to
  // pitch.
  H.block<1, 3>(0, kAtt) << vb.z(), 0.0, -vb.x();
  H.block<1, 3>(1, kVel) = R.col(2).transpose();
  H.block<1, 3>(1, kAtt) << -vb.y(), vb.x(), 0.0;
  // The inflation factor acts on the variance, so its root scales sigma: a factor of 4 doubles the
  // lateral sigma.
  const double lat = std::abs(f_y - filter.x.ba.y()) > c.nhc_lat_accel_gate
                         ? std::sqrt(c.nhc_lat_inflate) * c.sigma_nhc_lat
                         : c.sigma_nhc_lat;
  const Eigen::Vector2d y(-vb.y(), -vb.z());
  return vector_update<2>(
      filter, H, y,
      Eigen::Vector2d(lat * lat, c.sigma_nhc_vert * c.sigma_nhc_vert).asDiagonal().toDenseMatrix(),
      c.gate_chi2);
}

bool update_heading(MonoFilter& filter, double chi) {
  const Mat3 R = rotation_matrix(filter.x.q);
  const double psi = std::atan2(R(1, 0), R(0, 0));
  Row15 h = Row15::Zero();
  // Yaw change is taken as the down component of the error turned into the local frame; for a
  // level car that is δθ's third component.
  h.segment<3>(kAtt) = R.row(2);
  const double sigma = filter.config.sigma_straight_yaw_deg * kMonoDegToRad;
  return scalar_update(filter, h, wrap_pi(chi - psi), sigma * sigma);
}

bool update_roll(MonoFilter& filter) {
  const Mat3 R = rotation_matrix(filter.x.q);
  const double d = R(2, 1) * R(2, 1) + R(2, 2) * R(2, 2);
  // d is the squared cosine of pitch; near ±90° roll has no meaning and the divisions below would
  // blow up.
  if (d < 1e-9) return false;
  Row15 h = Row15::Zero();
  h.segment<3>(kAtt) << 1.0, -R(2, 0) * R(2, 1) / d, -R(2, 0) * R(2, 2) / d;
  const double sigma = filter.config.sigma_straight_roll_deg * kMonoDegToRad;
  return scalar_update(filter, h, -std::atan2(R(2, 1), R(2, 2)), sigma * sigma);
}

bool update_zupt(MonoFilter& filter) {
  const MonoConfig& c = filter.config;
  Eigen::Matrix<double, 3, 15> H = Eigen::Matrix<double, 3, 15>::Zero();
  H.block<3, 3>(0, kVel) = Mat3::Identity();
  const Mat3 R = Mat3::Identity() * (c.sigma_zupt * c.sigma_zupt);
  return vector_update<3>(filter, H, Vec3(-filter.x.v), R, c.gate_chi2);
}

unsigned apply_fix_updates(MonoFilter& filter, const GnssFix& fix, const ImuSample& m) {
  // At standstill the zero velocity replaces all other updates, so the position of a parked car's
  // fix is not used.
  if (fix.standstill) return update_zupt(filter) ? kUpdateZupt : 0u;
  const MonoConfig& c = filter.config;
  unsigned done = 0;
  if (update_position(filter, fix)) done |= kUpdatePosition;
  // A fix without a course has no velocity: it is not measured as zero.
  if (fix.z_v && update_velocity(filter, *fix.z_v, m.w)) done |= kUpdateVelocity;
  if (update_constraints(filter, m.f.y())) done |= kUpdateConstraints;
  // Judged after the updates above, with the accelerometer bias they left. An unknown speed is NaN
  // and fails the comparison, so it never counts as straight driving.
  const bool straight = c.straight_recal &&
                        std::abs(m.f.y() - filter.x.ba.y()) < c.straight_lat_gate &&
                        fix.speed > c.straight_speed && filter.straight_timer >= c.straight_relax_s;
  if (!straight) return done;
  // A fix with speed but no course skips the heading and can still level the roll.
  if (fix.z_v && update_heading(filter, std::atan2((*fix.z_v)(1), (*fix.z_v)(0)))) {
    done |= kUpdateHeading;
  }
  if (update_roll(filter)) done |= kUpdateRoll;
  return done;
}

}  // namespace vexo::fusion
