#pragma once
// Double → integer conversions that cannot overflow: NaN gives 0 and values beyond the
// target's range give its nearest bound, where a plain cast would be undefined.

#include <cmath>
#include <concepts>
#include <limits>

namespace vexo {

template <std::integral T>
constexpr T saturating_cast(double value) {
  if (std::isnan(value)) return 0;
  // The bounds as doubles: the upper one may round up past the largest T, hence >=.
  constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
  if (value <= lo) return std::numeric_limits<T>::min();
  if (value >= hi) return std::numeric_limits<T>::max();
  return static_cast<T>(value);
}

}  // namespace vexo
