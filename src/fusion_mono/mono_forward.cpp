/*
 * Finds the start sample, sets up the filter there and steps it through the remaining samples,
 * handing each result to the sink. A step computes the transition, moves the state, predicts the
 * covariance, advances the straight-driving timer and then, for a new fix only, applies the
 * updates. The smoother repeats the transition and covariance steps later, so their order and
 * inputs must stay in line with it.
 */
#include "fusion_mono/mono_forward.h"

#include <cmath>
#include <limits>
#include <optional>

#include "fusion/track_bearing.h"
#include "fusion_mono/mono_fix_updates.h"
#include "fusion_mono/mono_propagation.h"

namespace vexo::fusion {

std::optional<std::size_t> mono_start_sample(const FusionInputs& in) {
  if (!in.gps.lat || !in.gps.lon) return std::nullopt;
  for (std::size_t i = 0; i < in.t.size(); ++i) {
    if (usable_fix(in.gps, i)) return i;
  }
  return std::nullopt;
}

MonoFilter initial_mono_filter(const FusionInputs& in, const FusionConfig& config, std::size_t f) {
  MonoFilter filter;
  filter.config = config.mono;
  filter.lever = Vec3(config.lever[0], config.lever[1], config.lever[2]);
  filter.gps_exact = config.gps_exact;
  const double s = at(in.gps.speed, f, kMonoNaN);
  const double chi = at(in.gps.course, f, kMonoNaN) * kMonoDegToRad;
  if (std::isfinite(s) && std::isfinite(chi)) {
    filter.x.v = Vec3(s * std::cos(chi), s * std::sin(chi), 0.0);
  }
  const Vec3& v = filter.x.v;
  // At 1 m/s or less the course is not used as a heading, and yaw starts at 0, north.
  double psi0 = std::sqrt(v(0) * v(0) + v(1) * v(1)) > 1.0 ? std::atan2(v(1), v(0)) : 0.0;
  // Without a course nothing measures the heading but the road's constraints, which correct
  // small errors only: the direction of the first stretch driven stands for the course, with
  // the speed along it.
  if (!in.gps.course) {
    if (const std::optional<double> bearing = first_track_bearing(in.gps, f)) {
      psi0 = *bearing;
      const double speed = std::isfinite(s) ? s : 0.0;
      filter.x.v = Vec3(speed * std::cos(psi0), speed * std::sin(psi0), 0.0);
    }
  }
  // A pure yaw turn by half angles, scalar part last: 90° gives (0, 0, 0.707, 0.707).
  filter.x.q = Quat{0.0, 0.0, std::sin(psi0 / 2), std::cos(psi0 / 2)};
  // Variances per block of three: position, velocity, attitude, accelerometer bias, gyro bias. The
  // attitude value is 5° squared in rad², the gyro bias value 0.5/s in degrees, squared likewise.
  const double variances[5] = {1.0, 0.25, 0.007615435494667714, 0.01, 7.615435494667714e-5};
  for (int b = 0; b < 5; ++b) {
    for (int j = 0; j < 3; ++j) filter.P(3 * b + j, 3 * b + j) = variances[b];
  }
  // Starting below zero asks for one more second of straight driving at first: a limit of 2 s
  // needs about 3 s here, but 2 s after a corner, which resets to 0.
  filter.straight_timer = -1.0;
  return filter;
}

MonoFilter run_forward(const FusionInputs& in, const FusionConfig& config, std::size_t f,
                       const MonoOrigin& origin, ForwardSink& sink) {
  MonoFilter filter = initial_mono_filter(in, config, f);
  const MonoConfig& c = filter.config;
  // NaN differs from every number, so the fix at the start sample counts as new.
  double last_lat = kMonoNaN, last_lon = kMonoNaN;
  Mat15 P_pred;
  for (std::size_t i = f; i < in.t.size(); ++i) {
    const double dt = mono_step(in.t, i, f);
    const ImuSample m = imu_at(in.imu, i);
    // A held GPS value is the same fix: only a changed coordinate makes a new one.
    const bool fix =
        usable_fix(in.gps, i) && ((*in.gps.lat)[i] != last_lat || (*in.gps.lon)[i] != last_lon);
    // Must come before `strapdown`, which overwrites the state this linearises about; the smoother
    // rebuilds it from the previous entry's state.
    const Mat15 phi = mono_transition(filter.x, m, dt);
    strapdown(filter.x, m, dt);
    filter.P = predict_covariance(filter.P, phi, c, dt);
    filter.straight_timer = std::abs(m.f.y() - filter.x.ba.y()) < c.straight_lat_gate
                                ? filter.straight_timer + dt
                                : 0.0;
    if (!fix) {
      sink.record(
          {i - f, filter.x, filter.x, filter.P, filter.P, phi, false, 0u, filter.straight_timer});
      continue;
    }
    // Remembered whether or not the updates are accepted, so a rejected fix is not tried again
    // while the receiver holds it.
    last_lat = (*in.gps.lat)[i];
    last_lon = (*in.gps.lon)[i];
    // Copied because the updates change the filter in place and the smoother needs the values from
    // before them.
    const NominalState x_pred = filter.x;
    P_pred = filter.P;
    const unsigned updates =
        apply_fix_updates(filter, gnss_fix(origin, in.gps, i, c.zupt_speed), m);
    sink.record(
        {i - f, x_pred, filter.x, P_pred, filter.P, phi, true, updates, filter.straight_timer});
  }
  return filter;
}

}  // namespace vexo::fusion
