#include <algorithm>
#include <cmath>

#include "engine_speed_model/engine_frequencies.h"

namespace vexo {

namespace {

constexpr double kGridLogSpacing = 0.01;  // about 1 % between neighbours
constexpr double kMinGridPoints = 3.0;
constexpr double kMaxGridPoints = 800.0;  // the back pointers are 16 bits

}  // namespace

FrequencyGrid frequency_grid(double band_low_hz, double band_high_hz) {
  // Written as comparisons so that a NaN limit falls back to the other side.
  const double f_lo = band_low_hz > 1.0 ? band_low_hz : 1.0;
  const double f_hi = band_high_hz > 1.01 * f_lo ? band_high_hz : 1.01 * f_lo;
  const double span = std::log(f_hi / f_lo);
  const double wanted = std::ceil(span / kGridLogSpacing) + 1.0;
  // An infinite band gives no count at all: the smallest grid, never an undefined cast.
  const double bounded =
      wanted >= kMinGridPoints ? std::min(wanted, kMaxGridPoints) : kMinGridPoints;
  const auto count = static_cast<std::size_t>(bounded);
  FrequencyGrid grid;
  grid.log_step = span / static_cast<double>(count - 1);
  grid.hz.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    grid.hz[i] = f_lo * std::exp(static_cast<double>(i) * grid.log_step);
  }
  return grid;
}

}  // namespace vexo
