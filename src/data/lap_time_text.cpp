#include "data/lap_time_text.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>

#include "base/saturate.h"

namespace vexo {

std::string format_lap_time(double t) {
  if (!std::isfinite(t)) return "—";
  const double minutes = std::floor(t / 60.0);
  // A negative time is written as it is: the seconds of a negative minute would read as a
  // positive time. + 0.0: no "-0.000".
  if (!(minutes > 0.0)) return fmt::format("{:.3f}", t + 0.0);
  const auto m = saturating_cast<std::uint64_t>(minutes);
  const std::string sec = fmt::format("{:06.3f}", t - 60.0 * minutes);
  // Just under a whole minute the seconds round up to 60.000: that is the next minute.
  if (sec == "60.000" && m < UINT64_MAX) return fmt::format("{}:00.000", m + 1);
  return fmt::format("{}:{}", m, sec);
}

}  // namespace vexo
