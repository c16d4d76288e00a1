// The direction a car set off in comes from the first fix far enough from the start that a
// plain receiver's noise cannot turn it; fixes the receiver marks as none are passed over.
#include "fusion/track_bearing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace vexo::fusion {
namespace {

constexpr double kMetre = 1.0 / 6371000.0;  // radians of latitude
constexpr double kLat0 = 0.8;

// Fixes `east_m` east and `north_m` north of the start, the start first.
GpsSeries fixes(const std::vector<std::pair<double, double>>& north_east_m,
                std::vector<double> valid = {}) {
  GpsSeries gps;
  gps.lat.emplace();
  gps.lon.emplace();
  for (const auto& [north, east] : north_east_m) {
    gps.lat->push_back(kLat0 + north * kMetre);
    gps.lon->push_back(east * kMetre / std::cos(kLat0));
  }
  if (!valid.empty()) gps.valid = std::move(valid);
  return gps;
}

// The second fix with the latitude 0 a receiver without a fix writes: thousands of km away,
// but no position.
GpsSeries with_zero_latitude_second(GpsSeries gps) {
  (*gps.lat)[1] = 0.0;
  return gps;
}

TEST(TrackBearing, FirstFixFarEnoughGivesTheDirection) {
  struct Case {
    const char* what;
    GpsSeries gps;
    std::optional<double> deg;
  };
  const Case cases[] = {
      {"east", fixes({{0, 0}, {0, 5}, {0, 16}, {30, 16}}), 90.0},
      {"south-west", fixes({{0, 0}, {-12, -12}}), -135.0},
      {"zero latitude passed over", with_zero_latitude_second(fixes({{0, 0}, {0, 1}, {20, 0}})),
       0.0},
      {"invalid fix passed over", fixes({{0, 0}, {0, 40}, {20, 0}}, {1, 0, 1}), 0.0},
      {"never far enough", fixes({{0, 0}, {3, 4}, {-5, 2}}), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<double> got = first_track_bearing(c.gps, 0);
    ASSERT_EQ(got.has_value(), c.deg.has_value());
    if (got) EXPECT_NEAR(*got * 180.0 / std::numbers::pi, *c.deg, 1e-6);
  }
}

}  // namespace
}  // namespace vexo::fusion
