#pragma once
// The orientation mode: attitude from the gyros, with the accelerometers as the vertical and
// the GPS course as the heading, one forward pass.

#include <Eigen/Core>
#include <vector>

#include "data/dataset.h"
#include "data/fusion_config.h"
#include "fusion/attitude.h"
#include "fusion/fusion_inputs.h"

namespace vexo::fusion {

// What the filter holds after its last sample.
struct OrientationState {
  Quat q;                         // body to navigation axes
  Vec3 gyro_bias = Vec3::Zero();  // rad/s
  Eigen::Matrix<double, 6, 6> p;  // error covariance: attitude (3), then bias (3)
};

struct OrientationRun {
  std::vector<double> roll, pitch, yaw;  // degrees per time-base sample; yaw in [0, 360)
  OrientationState final_state;
};

// The filter over inputs already on the session time base; empty series below 2 samples.
OrientationRun run_orientation_filter(const FusionInputs& in, const FusionConfig& config);

// `fused_roll`, `fused_pitch`, `fused_yaw` in degrees; empty below 2 time-base samples.
std::vector<Channel> fuse_orientation(const Dataset& ds, const FusionConfig& config);

}  // namespace vexo::fusion
