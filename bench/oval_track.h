#pragma once
// An oval circuit of about 400 m by 600 m for the lap benchmarks: its points by the fraction
// of the lap, and lines across its track (gates, split lines).

#include <array>
#include <cmath>
#include <numbers>

#include "data/lap.h"

namespace vexo::bench {

inline constexpr double kOvalLat0 = 46.2;
inline constexpr double kOvalLng0 = 6.1;
inline constexpr double kOvalRadius = 0.004;  // degrees of latitude, about 400 m

// [latitude, longitude] at a fraction of the lap (any real number; 1 is a whole lap).
inline std::array<double, 2> oval_point(double turn) {
  const double a = 2.0 * std::numbers::pi * turn;
  return {kOvalLat0 + kOvalRadius * std::sin(a), kOvalLng0 + 1.5 * kOvalRadius * std::cos(a)};
}

// A line 80 m long across the track at a fraction of the lap, from inside the oval out.
inline Seg oval_line_across(double turn) {
  const auto p = oval_point(turn);
  const double a = 2.0 * std::numbers::pi * turn;
  const double dlat = 0.1 * kOvalRadius * std::sin(a);
  const double dlng = 0.15 * kOvalRadius * std::cos(a);
  return Seg{{p[0] - dlat, p[1] - dlng}, {p[0] + dlat, p[1] + dlng}};
}

}  // namespace vexo::bench
