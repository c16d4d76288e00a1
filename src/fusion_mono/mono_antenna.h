#pragma once
// The single-antenna mode: a forward filter with a road vehicle's constraints, smoothed
// backward, giving sideslip, yaw rate and body accelerations beside position and attitude.

#include <vector>

#include "data/dataset.h"
#include "data/fusion_config.h"

namespace vexo::fusion {

// The fourteen `fused_` channels; empty without a usable fix.
std::vector<Channel> fuse_mono_antenna(const Dataset& ds, const FusionConfig& config);

}  // namespace vexo::fusion
