#pragma once
// The thresholds of corner detection, carried by every plot window and every map.

namespace vexo {

struct CornerConfig {
  double r_enter = 150.0;       // m: a bend tighter than this radius starts a corner
  double min_angle_deg = 25.0;  // a corner turns at least this much
  double merge_gap_m = 25.0;    // corners closer than this merge into one
  bool operator==(const CornerConfig&) const = default;
};

}  // namespace vexo
