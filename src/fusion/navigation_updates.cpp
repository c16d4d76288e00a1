/*
 * Measures the navigation state against a GPS fix: by antenna position, by horizontal velocity, or
 * by an assumed zero climb rate. Each update builds its own innovation, measurement rows and
 * variances; kalman_update turns them into a gain, moves the state through correct_nav_state and
 * then lowers P. Both change in place, so a second update at the same fix starts from what the
 * first left.
 */
#include "fusion/navigation_updates.h"

#include <cmath>
#include <optional>

#include "fusion/earth_model.h"
#include "fusion/small_inverse.h"

namespace vexo::fusion {

namespace {

template <int M>
using RowBlock = Eigen::Matrix<double, M, kNavErrors>;
template <int M>
using Square = SquareMatrix<M>;

// One Kalman update with innovation `z` (predicted minus measured), measurement matrix `h`
// and measurement covariance `r`; P ← (I − K H) P, in the simple form.
template <int M>
void kalman_update(NavState& s, NavMatrix& p, const RowBlock<M>& h,
                   const Eigen::Matrix<double, M, 1>& z, const Square<M>& r) {
  const Eigen::Matrix<double, kNavErrors, M> pht = p * h.transpose();
  const auto s_inv = adjugate_inverse<M>(h * pht + r);
  if (!s_inv) return;
  const Eigen::Matrix<double, kNavErrors, M> k = pht * *s_inv;
  correct_nav_state(s, k * z);
  // Evaluated before the subtraction because noalias writes straight into p: a product still
  // reading p there would mix old and new entries.
  const RowBlock<M> hp = h * p;
  p.noalias() -= k * hp;
}

}  // namespace

void update_nav_position(NavState& s, NavMatrix& p, const NavFix& fix, const FusionConfig& c) {
  const Vec3 lever = rotation_matrix(s.q) * Vec3(c.lever[0], c.lever[1], c.lever[2]);
  const EarthRadii radii = earth_radii(s.lat);
  const Vec3 z((radii.meridian + s.height) * (s.lat - fix.lat) + lever.x(),
               (radii.transverse + s.height) * std::cos(s.lat) * (s.lon - fix.lon) + lever.y(),
               (fix.alt - s.height) + lever.z());
  RowBlock<3> h = RowBlock<3>::Zero();
  h.block<3, 3>(0, NavIndex::pos).setIdentity();
  // The attitude error is a small turn in navigation axes, so it shifts the predicted antenna by
  // error × lever, which is −[lever×] times the error.
  h.block<3, 3>(0, NavIndex::att) = -skew(lever);
  const double horiz = c.gnss_horiz_std * c.gnss_horiz_std;
  // Without an altitude z's third entry is NaN; passing two rows keeps it out of the gain and the
  // state.
  if (std::isnan(fix.alt)) {
    kalman_update<2>(s, p, h.topRows<2>(), z.head<2>(),
                     Square<2>(Eigen::Vector2d(horiz, horiz).asDiagonal()));
    return;
  }
  const double vert = c.gnss_vert_std * c.gnss_vert_std;
  kalman_update<3>(s, p, h, z, Square<3>(Vec3(horiz, horiz, vert).asDiagonal()));
}

void update_nav_velocity(NavState& s, NavMatrix& p, const NavFix& fix, const FusionConfig& c) {
  if (!(c.gnss_vel_std > 0) || std::isnan(fix.speed)) return;
  Eigen::Vector2d measured(0.0, 0.0);
  if (fix.speed > c.init_speed_gate) {
    if (std::isnan(fix.course)) return;
    const double course = fix.course * 0.017453292519943295;
    // North and east parts: 10 m/s on course 90° gives (0, 10).
    measured = fix.speed * Eigen::Vector2d(std::cos(course), std::sin(course));
  }
  RowBlock<2> h = RowBlock<2>::Zero();
  h(0, NavIndex::vel) = 1.0;
  h(1, NavIndex::vel + 1) = 1.0;
  const double var = c.gnss_vel_std * c.gnss_vel_std;
  kalman_update<2>(s, p, h, s.vel.head<2>() - measured,
                   Square<2>(Eigen::Vector2d(var, var).asDiagonal()));
}

void update_nav_level_drive(NavState& s, NavMatrix& p) {
  RowBlock<1> h = RowBlock<1>::Zero();
  h(0, NavIndex::vel + 2) = 1.0;
  // With a vertical speed variance of 1 the gain is 1 / (1 + 1) = 0.5, so 0.4 m/s drops to 0.2.
  kalman_update<1>(s, p, h, Eigen::Matrix<double, 1, 1>(s.vel.z()),
                   Square<1>(kLevelDriveStd * kLevelDriveStd));
}

void correct_nav_state(NavState& s, const NavVector& dx) {
  const EarthRadii radii = earth_radii(s.lat);
  const double lat = s.lat;
  // Metres become radians here; both angles use the latitude and height from before the
  // correction, so height changes only after them.
  s.lat = lat - dx(0) / (radii.meridian + s.height);
  s.lon -= dx(1) / ((radii.transverse + s.height) * std::cos(lat));
  s.height += dx(2);
  s.vel -= dx.segment<3>(NavIndex::vel);
  s.q = rotation_quat(-dx.segment<3>(NavIndex::att)) * s.q;
  s.gyro_bias -= dx.segment<3>(NavIndex::gyro_bias);
  s.accel_bias -= dx.segment<3>(NavIndex::accel_bias);
  s.gyro_scale -= dx.segment<3>(NavIndex::gyro_scale);
  s.accel_scale -= dx.segment<3>(NavIndex::accel_scale);
}

}  // namespace vexo::fusion
