// ECEF to WGS84 geodetic coordinates, against exact points and GeographicLib.

#include "rtk/geodesy.h"

#include <gtest/gtest.h>

#include <GeographicLib/Geocentric.hpp>
#include <numbers>

namespace vexo::rtk {
namespace {

constexpr double kDeg = std::numbers::pi / 180;

TEST(EcefToGeodetic, PointsOnTheEquator) {
  const Geodetic zero = ecef_to_geodetic({6378137, 0, 0});
  EXPECT_EQ(zero.lat, 0);
  EXPECT_EQ(zero.lon, 0);
  EXPECT_EQ(zero.h, 0);
  const Geodetic east = ecef_to_geodetic({0, 6378137, 0});
  EXPECT_EQ(east.lon, std::numbers::pi / 2);
  EXPECT_EQ(east.lat, 0);
  EXPECT_NEAR(east.h, 0, 1e-9);
}

TEST(EcefToGeodetic, AgreesWithGeographicLib) {
  const GeographicLib::Geocentric& wgs84 = GeographicLib::Geocentric::WGS84();
  const struct {
    double lat, lon, h;  // degrees, metres
    double h_tolerance = 1e-5;
  } points[] = {
      {35.7, 139.6, 70},       // GSI station 3040
      {-33.9, -70.7, 550},     // southern and western
      {69.9, 18.9, -40},       // far north, below the ellipsoid
      {12.3, -160.4, 20.2e6},  // a GPS satellite's height
      // Next to the pole p / cos(lat) loses digits: the method's own limit.
      {89.9999, 45, 3000, 1e-3},
  };
  for (const auto& p : points) {
    Ecef x{};
    wgs84.Forward(p.lat, p.lon, p.h, x[0], x[1], x[2]);
    const Geodetic g = ecef_to_geodetic(x);
    EXPECT_NEAR(g.lat, p.lat * kDeg, 1e-11) << p.lat;
    EXPECT_NEAR(g.lon, p.lon * kDeg, 1e-12) << p.lat;
    EXPECT_NEAR(g.h, p.h, p.h_tolerance) << p.lat;
  }
  // On the polar axis the iteration cannot run: the pole's own answer.
  const Geodetic pole = ecef_to_geodetic({0, 0, -6356852.3142});
  EXPECT_EQ(pole.lat, -std::numbers::pi / 2);
  EXPECT_NEAR(pole.h, 100, 1e-3);
}

}  // namespace
}  // namespace vexo::rtk
