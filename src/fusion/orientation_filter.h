#pragma once
// The orientation mode: attitude from the gyros, with the accelerometers as the vertical and
// the GPS course as the heading, one forward pass.

#include <vector>

#include "data/dataset.h"
#include "data/fusion_config.h"

namespace vexo::fusion {

// `fused_roll`, `fused_pitch`, `fused_yaw` in degrees; empty below 2 time-base samples.
std::vector<Channel> fuse_orientation(const Dataset& ds, const FusionConfig& config);

}  // namespace vexo::fusion
