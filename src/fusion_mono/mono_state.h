#pragma once
// The single-antenna filter's record: the nominal state it carries, the 15-value error state
// whose covariance it keeps, and the settings its updates read.

#include <Eigen/Core>
#include <array>
#include <limits>

#include "data/fusion_config.h"
#include "fusion/attitude.h"

namespace vexo::fusion {

inline constexpr double kMonoDegToRad = 0.017453292519943295;
inline constexpr double kMonoNaN = std::numeric_limits<double>::quiet_NaN();

using Vec15 = Eigen::Matrix<double, 15, 1>;
using Mat15 = Eigen::Matrix<double, 15, 15>;

// Error-state layout: position, velocity, attitude (body axes), accelerometer bias, gyro bias.
inline constexpr int kPos = 0, kVel = 3, kAtt = 6, kAccBias = 9, kGyroBias = 12;

// Attitude (body forward-right-down to north-east-down), position from the origin, velocity,
// and the two sensor biases.
struct NominalState {
  Quat q;
  Vec3 p = Vec3::Zero();
  Vec3 v = Vec3::Zero();
  Vec3 ba = Vec3::Zero();
  Vec3 bg = Vec3::Zero();
};

// One IMU sample as read: specific force (m/s²) and rate (rad/s) in body axes.
struct ImuSample {
  Vec3 f = Vec3::Zero();
  Vec3 w = Vec3::Zero();
};

struct MonoFilter {
  MonoConfig config;
  Vec3 lever = Vec3::Zero();  // antenna from the IMU, body axes, m
  bool gps_exact = true;
  NominalState x;
  Mat15 P = Mat15::Zero();
  double straight_timer = -1.0;  // seconds of straight running
};

}  // namespace vexo::fusion
