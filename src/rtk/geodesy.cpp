/*
 * Converts earth-centred coordinates to geodetic ones on the WGS84 ellipsoid: longitude comes
 * straight from atan2, while latitude and height depend on each other and are refined together.
 */
#include "rtk/geodesy.h"

#include <cmath>
#include <numbers>

namespace vexo::rtk {

namespace {
constexpr double kWgs84OneMinusE2 = 0.9933056200098587;
}  // namespace

Geodetic ecef_to_geodetic(const Ecef& p) {
  const double x = p[0], y = p[1], z = p[2];
  const double lon = std::atan2(y, x);
  const double r = std::sqrt(x * x + y * y);
  if (r == 0) {
    // On the polar axis the steps divide by zero: the pole's own answer instead.
    const double b = kWgs84A * std::sqrt(kWgs84OneMinusE2);
    return {.lat = std::copysign(std::numbers::pi / 2, z), .lon = lon, .h = std::abs(z) - b};
  }
  // Already exact for a point on the ellipsoid, so the steps only have to absorb the height.
  double lat = std::atan(z / (r * kWgs84OneMinusE2));
  double h = 0;
  for (int k = 0; k < 5; ++k) {
    const double sin_lat = std::sin(lat);
    const double n = kWgs84A / std::sqrt(1 - kWgs84E2 * sin_lat * sin_lat);
    h = r / std::cos(lat) - n;
    lat = std::atan(z / ((1 - kWgs84E2 * n / (n + h)) * r));
  }
  return {.lat = lat, .lon = lon, .h = h};
}

}  // namespace vexo::rtk
