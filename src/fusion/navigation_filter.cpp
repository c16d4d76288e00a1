#include "fusion/navigation_filter.h"

#include <Eigen/Geometry>
#include <algorithm>
#include <cmath>
#include <limits>

#include "fusion/earth_model.h"
#include "fusion/fused_channel.h"
#include "fusion/navigation_updates.h"
#include "fusion/track_bearing.h"

namespace vexo::fusion {

namespace {

constexpr double kNavUnknown = std::numeric_limits<double>::quiet_NaN();
constexpr double kNavDeg = 57.29577951308232;
constexpr double kNavRad = 0.017453292519943295;

// [SECTION] Start

// The fix of sample i; altitude, speed and course NaN where their input is absent.
NavFix fix_at(const GpsSeries& gps, std::size_t i) {
  return {(*gps.lat)[i], (*gps.lon)[i], at(gps.alt, i, kNavUnknown), at(gps.speed, i, kNavUnknown),
          at(gps.course, i, kNavUnknown)};
}

// A fix is new when its position differs from the last one used. An unknown altitude equals
// an unknown one, so a receiver without heights holding its fix gives one update, not one
// per sample.
bool same_fix(const NavFix& a, const NavFix& b) {
  const bool same_alt = a.alt == b.alt || (std::isnan(a.alt) && std::isnan(b.alt));
  return a.lat == b.lat && a.lon == b.lon && same_alt;
}

NavState initial_state(const FusionInputs& in, const NavFix& fix, std::size_t k,
                       double speed_gate) {
  NavState s;
  s.lat = fix.lat;
  s.lon = fix.lon;
  s.height = std::isnan(fix.alt) ? 0.0 : fix.alt;
  // The course is trusted as heading only when moving. A receiver without one gives no
  // velocity to measure, and a car set off facing north would take a long while to turn the
  // estimate to its true heading: the direction of the first stretch driven stands for the
  // course, with the speed along it.
  double yaw = 0.0;
  double course = fix.course * kNavRad;
  if (!in.gps.course) {
    const std::optional<double> bearing = first_track_bearing(in.gps, k);
    course = bearing.value_or(std::numeric_limits<double>::quiet_NaN());
    yaw = bearing.value_or(0.0);
  }
  if (fix.speed > speed_gate && !std::isnan(course)) {
    yaw = course;
    s.vel = Vec3(fix.speed * std::cos(yaw), fix.speed * std::sin(yaw), 0.0);
  }
  const double fx = at(in.imu.ax, k, 0.0), fy = at(in.imu.ay, k, 0.0), fz = at(in.imu.az, k, 0.0);
  double roll = 0.0, pitch = 0.0;
  if (std::sqrt(fx * fx + fy * fy + fz * fz) > 1.0) {
    roll = std::atan2(-fy, -fz);
    pitch = std::atan2(fx, std::sqrt(fy * fy + fz * fz));
  }
  s.q = euler_quat(roll, pitch, yaw);
  return s;
}

NavMatrix initial_covariance(const FusionConfig& c) {
  NavVector d;
  const double bg = c.gyro_bias_std * c.gyro_bias_std;
  const double ba = c.accel_bias_std * c.accel_bias_std;
  const double sc = c.scale_std * c.scale_std;
  d << 100, 100, 100, 1, 1, 1, 0.007615435494667714, 0.007615435494667714, 0.2741556778080377, bg,
      bg, bg, ba, ba, ba, sc, sc, sc, sc, sc, sc;
  return d.asDiagonal();
}

// [SECTION] Outputs

NavSeries nan_series(std::size_t n) {
  const std::vector<double> nan(n, kNavUnknown);
  return {nan, nan, nan, nan, nan, nan, nan, nan, nan};
}

void write_outputs(NavSeries& out, std::size_t i, const NavState& s) {
  out.lat[i] = s.lat * kNavDeg;
  out.lon[i] = s.lon * kNavDeg;
  out.alt[i] = s.height;
  out.vn[i] = s.vel.x();
  out.ve[i] = s.vel.y();
  out.vd[i] = s.vel.z();
  const EulerAngles e = euler_angles(rotation_matrix(s.q));
  out.roll[i] = e.roll * kNavDeg;
  out.pitch[i] = std::abs(e.pitch) == M_PI / 2 ? std::copysign(90.0, e.pitch) : e.pitch * kNavDeg;
  out.yaw[i] = yaw_degrees(e.yaw);
}

Vec3 imu_at(const Series& x, const Series& y, const Series& z, std::size_t i) {
  return {at(x, i, 0.0), at(y, i, 0.0), at(z, i, 0.0)};
}

}  // namespace

// [SECTION] Strapdown and covariance steps

NavProcessNoise nav_process_noise(const FusionConfig& c) {
  const auto markov = [](double std, double tau) { return 2 * std * std / std::max(tau, 1.0); };
  return {c.accel_noise * c.accel_noise, c.gyro_noise * c.gyro_noise,
          markov(c.gyro_bias_std, c.gyro_bias_tau), markov(c.accel_bias_std, c.accel_bias_tau),
          markov(c.scale_std, c.scale_tau)};
}

NavBodyRates propagate_nav_state(NavState& s, Vec3& prev_increment, const Vec3& gyro_raw,
                                 const Vec3& accel_raw, double dt) {
  NavBodyRates rates;
  rates.gyro = (gyro_raw - s.gyro_bias).cwiseQuotient(Vec3::Ones() + s.gyro_scale);
  rates.accel = (accel_raw - s.accel_bias).cwiseQuotient(Vec3::Ones() + s.accel_scale);
  const Vec3 dtheta = rates.gyro * dt;
  const Vec3 dv = rates.accel * dt;

  const EarthRadii radii = earth_radii(s.lat);
  const Vec3 w_ie = earth_rate_ned(s.lat);
  const Vec3 w_en = transport_rate_ned(s.lat, s.height, s.vel, radii);
  const Vec3 w_in = w_ie + w_en;

  // Second-order coning and sculling from the previous increment.
  const Vec3 phi = dtheta + prev_increment.cross(dtheta) / 12.0;
  const Vec3 dv_body = dv + 0.5 * dtheta.cross(dv) + prev_increment.cross(dv) / 12.0;

  const Vec3 gravity(0.0, 0.0, normal_gravity(s.lat, s.height));
  const Vec3 v_old = s.vel;
  s.vel = v_old + (Mat3::Identity() - 0.5 * skew(w_in * dt)) * rotation_matrix(s.q) * dv_body +
          (gravity - (2.0 * w_ie + w_en).cross(v_old)) * dt;

  const double lat_old = s.lat;
  s.lat = lat_old + 0.5 * (v_old.x() + s.vel.x()) * dt / (radii.meridian + s.height);
  s.lon += 0.5 * (v_old.y() + s.vel.y()) * dt / ((radii.transverse + s.height) * std::cos(lat_old));
  s.height -= 0.5 * (v_old.z() + s.vel.z()) * dt;

  s.q = rotation_quat(-w_in * dt) * s.q * rotation_quat(phi);
  prev_increment = dtheta;
  return rates;
}

namespace {

// The non-zero blocks of Φ = I + F dt off the sensor rows (those are the identity): position,
// velocity and attitude rows, named row-column.
struct NavTransition {
  Mat3 pos_pos, pos_vel;
  Mat3 vel_vel, vel_att, vel_accel_bias, vel_accel_scale;
  Mat3 att_att, att_gyro_bias, att_gyro_scale;
};

// Φ x, one 3-row block at a time: about a fifth of the dense product's work, same result to
// rounding.
NavMatrix apply_transition(const NavTransition& f, const NavMatrix& x) {
  using I = NavIndex;
  NavMatrix y;
  y.middleRows<3>(I::pos).noalias() =
      f.pos_pos * x.middleRows<3>(I::pos) + f.pos_vel * x.middleRows<3>(I::vel);
  y.middleRows<3>(I::vel).noalias() = f.vel_vel * x.middleRows<3>(I::vel) +
                                      f.vel_att * x.middleRows<3>(I::att) +
                                      f.vel_accel_bias * x.middleRows<3>(I::accel_bias) +
                                      f.vel_accel_scale * x.middleRows<3>(I::accel_scale);
  y.middleRows<3>(I::att).noalias() = f.att_att * x.middleRows<3>(I::att) +
                                      f.att_gyro_bias * x.middleRows<3>(I::gyro_bias) +
                                      f.att_gyro_scale * x.middleRows<3>(I::gyro_scale);
  y.bottomRows<12>() = x.bottomRows<12>();
  return y;
}

}  // namespace

void propagate_nav_covariance(NavMatrix& p, const NavState& s, const NavBodyRates& rates,
                              const NavProcessNoise& q, double dt) {
  const EarthRadii radii = earth_radii(s.lat);
  const Vec3 w_ie = earth_rate_ned(s.lat);
  const Vec3 w_en = transport_rate_ned(s.lat, s.height, s.vel, radii);
  const Mat3 c = rotation_matrix(s.q);
  const Mat3 id = Mat3::Identity();

  // Errors are estimate minus truth: a tilt ψ turns the specific force into −[f_n×] ψ of
  // velocity error, and a too-high accelerometer bias or scale estimate removes too much
  // force, hence −C and −C diag(f); the gyro terms act on the attitude alike.
  const NavTransition f{
      id - skew(w_en) * dt,        id * dt, id - skew(2.0 * w_ie + w_en) * dt,
      -skew(c * rates.accel) * dt, -c * dt, -c * rates.accel.asDiagonal() * dt,
      id - skew(w_ie + w_en) * dt, -c * dt, -c * rates.gyro.asDiagonal() * dt,
  };

  NavVector noise;
  noise << 0, 0, 0, q.vel, q.vel, q.vel, q.att, q.att, q.att, q.gyro_bias, q.gyro_bias, q.gyro_bias,
      q.accel_bias, q.accel_bias, q.accel_bias, q.scale, q.scale, q.scale, q.scale, q.scale,
      q.scale;

  // (Φ P) Φᵀ = (Φ (Φ P)ᵀ)ᵀ.
  const NavMatrix phi_p_t = apply_transition(f, p).transpose();
  p = apply_transition(f, phi_p_t).transpose();
  p.diagonal() += noise * dt;
}

// [SECTION] Run

std::optional<NavRun> run_navigation(const FusionInputs& in, const FusionConfig& config) {
  const std::size_t n = in.t.size();
  if (n < 2 || !in.gps.lat || !in.gps.lon) return std::nullopt;
  std::size_t k = 0;
  while (k < n && !usable_fix(in.gps, k)) ++k;
  if (k == n) return std::nullopt;

  NavRun run{nan_series(n), initial_state(in, fix_at(in.gps, k), k, config.init_speed_gate),
             initial_covariance(config)};
  NavState& s = run.state;
  NavMatrix& p = run.p;
  const NavProcessNoise noise = nav_process_noise(config);
  // A velocity needs both speed and course: without them a fix would claim the car is still.
  const bool measures_velocity = in.gps.speed && in.gps.course;
  Vec3 prev_increment = Vec3::Zero();
  NavFix last_fix{kNavUnknown, kNavUnknown, kNavUnknown, kNavUnknown, kNavUnknown};

  for (std::size_t i = k; i < n; ++i) {
    const double dt = i == k ? 0.0 : std::clamp(in.t[i] - in.t[i - 1], 1e-4, 1.0);
    const NavBodyRates rates =
        propagate_nav_state(s, prev_increment, imu_at(in.imu.wx, in.imu.wy, in.imu.wz, i),
                            imu_at(in.imu.ax, in.imu.ay, in.imu.az, i), dt);
    propagate_nav_covariance(p, s, rates, noise, dt);
    if (usable_fix(in.gps, i)) {
      const NavFix fix = fix_at(in.gps, i);
      if (!same_fix(fix, last_fix)) {
        update_nav_position(s, p, fix, config);
        if (std::isnan(fix.alt)) update_nav_level_drive(s, p);
        if (measures_velocity) update_nav_velocity(s, p, fix, config);
        last_fix = fix;
      }
    }
    write_outputs(run.out, i, s);
  }
  return run;
}

std::vector<Channel> fuse_navigation(const Dataset& ds, const FusionConfig& config) {
  const std::optional<NavRun> run = run_navigation(resolve_fusion_inputs(ds, config), config);
  if (!run) return {};
  const NavSeries& o = run->out;
  return {fused_channel("fused_lat", o.lat),   fused_channel("fused_lon", o.lon),
          fused_channel("fused_alt", o.alt),   fused_channel("fused_vn", o.vn),
          fused_channel("fused_ve", o.ve),     fused_channel("fused_vd", o.vd),
          fused_channel("fused_roll", o.roll), fused_channel("fused_pitch", o.pitch),
          fused_channel("fused_yaw", o.yaw)};
}

}  // namespace vexo::fusion
