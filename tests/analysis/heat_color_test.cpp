// The heat ramp: its stops, single-precision blending truncated, premultiplied alpha and
// the clamping of values outside [0, 1].

#include "analysis/heat_color.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexo {
namespace {

TEST(HeatColor, RampStopsBlendsAndClamping) {
  struct Case {
    float x;
    PremulRgba want;
  };
  const Case cases[] = {
      {0.0f, {18, 31, 55, 190}},
      // Halfway to the second stop: 35.5 is truncated to 35 before premultiplying.
      {0.2f, {26, 83, 107, 190}},
      {0.4f, {35, 136, 159, 190}},
      {0.55f, {109, 130, 92, 190}},
      {0.7f, {183, 124, 26, 190}},
      {0.85f, {174, 83, 34, 190}},
      {1.0f, {167, 43, 43, 190}},
      {-3.0f, {18, 31, 55, 190}},
      {5.0f, {167, 43, 43, 190}},
      {INFINITY, {167, 43, 43, 190}},
      {NAN, {18, 31, 55, 190}},
  };
  for (const Case& c : cases) EXPECT_EQ(heat_color(c.x), c.want) << c.x;
}

}  // namespace
}  // namespace vexo
