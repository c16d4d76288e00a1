/*
 * Converts latitude, longitude and height to metres in a flat north-east-down frame and
 * back-scales by the same radii. The origin is computed once, and each fix is then measured
 * against it.
 */
#include "fusion_mono/mono_gnss_fix.h"

#include <cmath>
#include <limits>

namespace vexo::fusion {

namespace {
constexpr double kWgs84A = 6378137.0;
constexpr double kWgs84E2 = 0.0066943799901413165;
}  // namespace

MonoOrigin mono_origin(double lat0, double lon0, double alt0) {
  MonoOrigin o;
  o.lat0 = lat0;
  o.lon0 = lon0;
  o.alt0 = alt0;
  const double s = std::sin(lat0);
  const double w = 1.0 - kWgs84E2 * s * s;
  // The numerator is a(1 − e²), the meridian radius at the equator.
  o.M = 6335439.3272928195 / std::pow(w, 1.5);
  o.N = kWgs84A / std::sqrt(w);
  const double h = std::isfinite(alt0) ? alt0 : 0.0;
  o.k_N = 1.0 / (o.M + h);
  o.k_E = 1.0 / ((o.N + h) * std::cos(lat0));
  return o;
}

GnssFix gnss_fix(const MonoOrigin& origin, const GpsSeries& gps, std::size_t i, double zupt_speed) {
  GnssFix fix;
  const double h0 = std::isfinite(origin.alt0) ? origin.alt0 : 0.0;
  // Down is positive, so a fix 5 m above the origin gives −5. An origin without height makes this
  // value NaN at every fix, leaving north and east alone.
  fix.z_p = Vec3(((*gps.lat)[i] - origin.lat0) * (origin.M + h0),
                 ((*gps.lon)[i] - origin.lon0) * (origin.N + h0) * std::cos(origin.lat0),
                 -(at(gps.alt, i, kMonoNaN) - origin.alt0));
  const double s = at(gps.speed, i, kMonoNaN);
  const double chi = at(gps.course, i, kMonoNaN) * kMonoDegToRad;
  if (std::isfinite(s) && std::isfinite(chi)) {
    fix.z_v = Vec3(s * std::cos(chi), s * std::sin(chi), 0.0);
    const Vec3& v = *fix.z_v;
    fix.speed = std::sqrt(v(0) * v(0) + v(1) * v(1));
  } else {
    // Without a course the sign of the speed says nothing usable, so −0.2 m/s counts as 0.2.
    fix.speed = std::isfinite(s) ? std::abs(s) : kMonoNaN;
  }
  fix.standstill = fix.speed < zupt_speed;  // false for an unknown speed
  return fix;
}

}  // namespace vexo::fusion
