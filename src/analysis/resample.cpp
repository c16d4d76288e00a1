#include "analysis/resample.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vexo {

std::vector<double> resample_linear(std::span<const double> source_times,
                                    std::span<const double> source_values,
                                    std::span<const double> target_times) {
  std::vector<double> out;
  resample_linear_into(source_times, source_values, target_times, out);
  return out;
}

void resample_linear_into(std::span<const double> source_times,
                          std::span<const double> source_values,
                          std::span<const double> target_times, std::vector<double>& out) {
  out.assign(target_times.size(), std::numeric_limits<double>::quiet_NaN());
  const std::size_t m = std::min(source_times.size(), source_values.size());
  if (out.empty() || m == 0) return;
  const double first = source_times[0];
  const double last = source_times[m - 1];
  std::size_t i = 0;
  for (std::size_t j = 0; j < out.size(); ++j) {
    const double t = target_times[j];
    // A NaN target compares false and leaves the cursor where it is.
    while (i + 1 < m && t >= source_times[i + 1]) ++i;
    if (first > t || t > last) continue;
    if (i == m - 1) {
      out[j] = source_values[m - 1];
      continue;
    }
    const double y0 = source_values[i];
    const double y1 = source_values[i + 1];
    if (!std::isfinite(y0) || !std::isfinite(y1)) continue;
    const double t0 = source_times[i];
    const double t1 = source_times[i + 1];
    out[j] = t1 > t0 ? y0 + ((t - t0) * (y1 - y0)) / (t1 - t0) : y0;
  }
}

}  // namespace vexo
