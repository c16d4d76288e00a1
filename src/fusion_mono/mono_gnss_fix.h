#pragma once
// The single-antenna filter's view of the GPS: the local frame anchored at the first fix, and
// one fix as a position and, when the receiver gave one, a velocity in that frame.

#include <cstddef>
#include <optional>

#include "fusion/fusion_inputs.h"
#include "fusion_mono/mono_state.h"

namespace vexo::fusion {

// The local north-east-down frame of the start fix, flat for the whole run.
struct MonoOrigin {
  double lat0 = 0, lon0 = 0;  // rad
  double alt0 = 0;            // m; NaN when the start fix has no height
  double M = 0, N = 0;        // WGS-84 radii of curvature at lat0, m
  double k_N = 0, k_E = 0;    // radians of latitude and longitude per metre north and east
};

// The frame at (lat0, lon0, alt0). Without a height the radii are taken at the ellipsoid.
MonoOrigin mono_origin(double lat0, double lon0, double alt0);

struct GnssFix {
  Vec3 z_p = Vec3::Zero();  // m from the origin; the down value is NaN without a height
  std::optional<Vec3> z_v;  // m/s; none when speed or course is missing
  double speed = 0;         // horizontal GPS speed, NaN when unknown
  bool standstill = false;
};

// The fix at sample i. A standstill is decided from the GPS speed alone and never without it:
// a receiver that gives no course still tells a parked car from a moving one.
GnssFix gnss_fix(const MonoOrigin& origin, const GpsSeries& gps, std::size_t i, double zupt_speed);

}  // namespace vexo::fusion
