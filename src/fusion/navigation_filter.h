#pragma once
// The navigation mode: a loosely coupled GNSS/INS filter on the WGS 84 ellipsoid, one forward
// pass.

#include <vector>

#include "data/dataset.h"
#include "data/fusion_config.h"

namespace vexo::fusion {

// `fused_lat` … `fused_yaw`, nine channels; empty without a usable fix.
std::vector<Channel> fuse_navigation(const Dataset& ds, const FusionConfig& config);

}  // namespace vexo::fusion
