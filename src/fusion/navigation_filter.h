#pragma once
// The navigation mode: a loosely coupled GNSS/INS filter on the WGS 84 ellipsoid, one forward
// pass. An error-state Kalman filter: the full state is propagated by a strapdown step in
// north-east-down axes, its 21-element error by a covariance step, and each new GPS fix
// estimates the error from the antenna position and the horizontal velocity, applies it and
// resets it.

#include <optional>
#include <vector>

#include "data/dataset.h"
#include "data/fusion_config.h"
#include "fusion/fusion_inputs.h"
#include "fusion/nav_state.h"

namespace vexo::fusion {

// One value per time-base sample, NaN before the filter starts: degrees, metres (up), m/s
// (NED) and degrees (roll, pitch, yaw in [0, 360)).
struct NavSeries {
  std::vector<double> lat, lon, alt;
  std::vector<double> vn, ve, vd;
  std::vector<double> roll, pitch, yaw;
};

struct NavRun {
  NavSeries out;
  NavState state;  // after the last sample
  NavMatrix p;
};

// The filter over resolved inputs; none when there are fewer than two samples, no latitude
// or longitude input, or no usable fix.
std::optional<NavRun> run_navigation(const FusionInputs& in, const FusionConfig& config);

// `fused_lat` … `fused_yaw`, nine channels; empty without a usable fix.
std::vector<Channel> fuse_navigation(const Dataset& ds, const FusionConfig& config);

// The sensor readings of one sample with the estimated biases and scale factors removed.
struct NavBodyRates {
  Vec3 gyro = Vec3::Zero();   // rad/s
  Vec3 accel = Vec3::Zero();  // specific force, m/s²
};

// Process noise per second of each error block, from the settings.
struct NavProcessNoise {
  double vel = 0, att = 0, gyro_bias = 0, accel_bias = 0, scale = 0;
};
NavProcessNoise nav_process_noise(const FusionConfig& c);

// One strapdown step over `dt` from raw readings `gyro_raw` and `accel_raw` (body axes).
// `prev_increment` is the previous sample's angle increment, for the coning and sculling
// terms; it takes this step's. Returns the corrected readings for the covariance step.
NavBodyRates propagate_nav_state(NavState& s, Vec3& prev_increment, const Vec3& gyro_raw,
                                 const Vec3& accel_raw, double dt);

// P ← Φ P Φᵀ + Q at the propagated state, Φ = I + F dt.
void propagate_nav_covariance(NavMatrix& p, const NavState& s, const NavBodyRates& rates,
                              const NavProcessNoise& q, double dt);

}  // namespace vexo::fusion
