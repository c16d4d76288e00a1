#pragma once
// The WGS 84 ellipsoid as the navigation filter sees it: the two radii of curvature, the
// normal gravity (positive down) and the Earth's rotation in north-east-down axes.

#include <cmath>

#include "fusion/attitude.h"

namespace vexo::fusion {

inline constexpr double kEarthA = 6378137.0;               // semi-major axis, m
inline constexpr double kEarthE2 = 0.0066943799901413165;  // first eccentricity squared
inline constexpr double kEarthA1mE2 = 6335439.3272928195;  // a (1 − e²), m
inline constexpr double kEarthRate = 7.2921151467e-5;      // rad/s

struct EarthRadii {
  double meridian = 0;    // RM, m
  double transverse = 0;  // RN, m
};

inline EarthRadii earth_radii(double lat) {
  const double s = std::sin(lat);
  const double d = 1.0 - kEarthE2 * s * s;
  return {kEarthA1mE2 / std::pow(d, 1.5), kEarthA / std::sqrt(d)};
}

// m/s² at latitude `lat` (rad) and height `h` (m). The equatorial value 9.7803254335 stays
// as the filter has always had it, 1e-8 above the ellipsoid's own 9.7803253359.
inline double normal_gravity(double lat, double h) {
  const double s2 = std::sin(lat) * std::sin(lat);
  return 9.7803254335 * (1.0 + 0.00193185265241 * s2) / std::sqrt(1.0 - kEarthE2 * s2) -
         (3.087691089e-6 - 4.397731e-9 * s2) * h + 7.21e-13 * h * h;
}

// The Earth's rotation in NED axes at latitude `lat`.
inline Vec3 earth_rate_ned(double lat) {
  return {kEarthRate * std::cos(lat), 0.0, -kEarthRate * std::sin(lat)};
}

// The rotation of the NED axes as they follow the ellipsoid under velocity `v` (NED, m/s).
inline Vec3 transport_rate_ned(double lat, double h, const Vec3& v, const EarthRadii& r) {
  return {v.y() / (r.transverse + h), -v.x() / (r.meridian + h),
          -v.y() * std::tan(lat) / (r.transverse + h)};
}

}  // namespace vexo::fusion
