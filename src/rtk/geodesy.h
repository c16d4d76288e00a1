#pragma once
// WGS84 positions: earth-centred earth-fixed metres and their geodetic latitude, longitude
// and height, and local east/north/up differences.

#include <array>

namespace vexo::rtk {

using Ecef = std::array<double, 3>;  // X, Y, Z in metres

struct Geodetic {
  double lat = 0;  // radians
  double lon = 0;  // radians
  double h = 0;    // ellipsoidal height, metres
};

inline constexpr double kWgs84A = 6378137.0;
inline constexpr double kWgs84E2 = 0.0066943799901413165;

// Five fixed-point steps from the latitude of a sphere; not for points on the polar axis.
Geodetic ecef_to_geodetic(const Ecef& p);

}  // namespace vexo::rtk
