#include "data/duration_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vexo {

namespace {

// A whole double held inside the 64-bit range before it is converted.
std::int64_t to_i64(double whole) {
  constexpr double lo = -9223372036854775808.0;  // -2^63, exact
  constexpr double hi = 9223372036854775808.0;   // 2^63, just past the largest value
  if (std::isnan(whole)) return 0;
  if (whole <= lo) return std::numeric_limits<std::int64_t>::min();
  if (whole >= hi) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(whole);
}

// Nearest whole number, an exact tie to the even one, whatever the floating-point
// environment says.
double round_half_even(double x) {
  const double r = std::round(x);  // halves away from zero
  if (std::fabs(x - std::trunc(x)) == 0.5 && std::fmod(r, 2.0) != 0.0)
    return r - std::copysign(1.0, x);
  return r;
}

}  // namespace

std::string format_duration_short(double x) {
  if (!std::isfinite(x)) return "—";
  const double a = std::fabs(x);
  if (a < 90.0) return fmt::format("{} s", to_i64(round_half_even(a)));
  if (a < 5400.0) return fmt::format("{} min", to_i64(round_half_even(a / 60.0)));
  std::int64_t h = to_i64(std::floor(a / 3600.0));
  // Past the 64-bit hours the remainder means nothing; keep the minutes a clock's.
  std::int64_t m = std::clamp<std::int64_t>(
      to_i64(std::round((a - 3600.0 * static_cast<double>(h)) / 60.0)), 0, 60);
  if (m == 60 && h < std::numeric_limits<std::int64_t>::max()) {
    ++h;
    m = 0;
  }
  m = std::min<std::int64_t>(m, 59);
  return fmt::format("{} h {:02}", h, m);
}

}  // namespace vexo
