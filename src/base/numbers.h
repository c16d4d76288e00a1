#pragma once
// Constants that files across the program share, defined once so that each means the same
// value everywhere.

#include <bit>
#include <cstdint>
#include <limits>
#include <numbers>

namespace vexo {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;
inline constexpr double kDegToRad = std::numbers::pi / 180.0;
inline constexpr double kRadToDeg = 180.0 / std::numbers::pi;
// Standard gravity, m/s².
inline constexpr double kGravity = 9.80665;

// The same double to the bit: NaN equals NaN of the same payload, 0.0 differs from -0.0.
inline bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace vexo
