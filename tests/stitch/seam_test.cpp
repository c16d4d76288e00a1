// The seam angle around the lens axis and the overlap width the profile gives there.

#include "stitch/seam.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexo {
namespace {

TEST(SeamProfile, AngleAndWidth) {
  // Four bytes split the circle into 90-degree sectors, and the width is the sector's byte times
  // the scale: up, at 45 degrees, falls in the first and gives 10 × 0.5 = 5.
  const std::uint8_t bytes[] = {10, 20, 30, 40};
  const SeamProfile profile{bytes, 0.5f};
  // As an angle in radians this is about 0.0057 degrees, enough to step across a sector edge.
  const float tiny = 1e-4f;
  struct Case {
    const char* name;
    kelo::proj::Vec3 d;
    float angle;
    float width;
  };
  const Case cases[] = {
      {"up", {0, 1, 0}, 45, 5},
      {"left", {-1, 0, 0}, 135, 10},
      {"down", {0, -1, 0}, 225, 15},
      {"right", {1, 0, 0}, 315, 20},
      {"just before the turn is the last sector", {-tiny, 1, 0}, 45 + 0.0057f, 5},
      {"just after the turn wraps to the first sector", {0.7071f, 0.7071f + tiny, 0}, 0.004f, 5},
      {"just before wrapping", {0.7071f + tiny, 0.7071f, 0}, 359.996f, 20},
      {"the lens axis itself", {0, 0, 1}, 45, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float a = seam_angle_deg(c.d);
    EXPECT_GE(a, 0);
    EXPECT_LT(a, 360);
    EXPECT_NEAR(a, c.angle, 2e-3);
    EXPECT_FLOAT_EQ(seam_overlap_width(c.d, profile), c.width);
  }
  // An empty profile has no sector to look up and must give 0.
  EXPECT_EQ(seam_overlap_width({0, 1, 0}, SeamProfile{}), 0);
}

}  // namespace
}  // namespace vexo
