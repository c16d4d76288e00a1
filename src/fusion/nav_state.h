#pragma once
// What the navigation filter carries from sample to sample: the full navigation state, its
// 21-element error state (estimate minus truth) and the covariance of that error.
//
// Error-state order: position north, east, down (m); velocity north, east, down (m/s);
// attitude ψ (rad, NED, the estimated rotation being (I + [ψ×]) times the true one); then the
// errors of the twelve sensor terms in the order of `NavState`.

#include <Eigen/Core>

#include "fusion/attitude.h"

namespace vexo::fusion {

inline constexpr int kNavErrors = 21;

using NavVector = Eigen::Matrix<double, kNavErrors, 1>;
using NavMatrix = Eigen::Matrix<double, kNavErrors, kNavErrors>;

// Block offsets of the error state.
struct NavIndex {
  static constexpr int pos = 0, vel = 3, att = 6;
  static constexpr int gyro_bias = 9, accel_bias = 12, gyro_scale = 15, accel_scale = 18;
};

struct NavState {
  Quat q;                   // body (forward, right, down) to NED; never renormalised
  double lat = 0, lon = 0;  // rad
  double height = 0;        // m, up
  Vec3 vel = Vec3::Zero();  // NED, m/s
  // A gyro reads (1 + scale) ω + bias, an accelerometer (1 + scale) f + bias.
  Vec3 gyro_bias = Vec3::Zero();    // rad/s
  Vec3 accel_bias = Vec3::Zero();   // m/s²
  Vec3 gyro_scale = Vec3::Zero();   // ratio
  Vec3 accel_scale = Vec3::Zero();  // ratio
};

// One GPS fix on the session time base: position in radians and metres (altitude NaN when
// unknown), speed in m/s and course in degrees (NaN when unknown).
struct NavFix {
  double lat = 0, lon = 0, alt = 0;
  double speed = 0, course = 0;
};

}  // namespace vexo::fusion
