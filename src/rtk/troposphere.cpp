/*
 * Evaluates the zenith delay from pressure, temperature and vapour at one height, about 2.43 m at
 * height 0, then stretches it by 1/sin(elevation), at most 20 times.
 */
#include "rtk/troposphere.h"

#include <algorithm>
#include <cmath>

namespace vexo::rtk {

double tropo_zenith_delay(double height) {
  // Far above 5000 m the base of the power below would turn negative and give NaN.
  const double h = std::clamp(height, 0.0, 5000.0);
  const double pressure = 1013.25 * std::pow(1 - 2.2557e-5 * h, 5.2568);  // hPa
  const double temperature = 288.15 - 0.0065 * h;                         // K
  const double vapour =
      4.2756 * std::exp((17.15 * temperature - 4684) / (temperature - 38.45));  // hPa
  return 0.002277 * (pressure + (1255 / temperature + 0.05) * vapour);
}

double tropo_slant_delay(double zenith_delay, double sin_elevation) {
  return zenith_delay / std::max(sin_elevation, 0.05);
}

}  // namespace vexo::rtk
