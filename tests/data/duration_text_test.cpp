// Short duration texts: half-even rounding, the carry into the hour and values that are not
// finite.
#include "data/duration_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace vexo {
namespace {

constexpr double kDurationNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kDurationInf = std::numeric_limits<double>::infinity();

TEST(DurationText, DurationShort) {
  struct Case {
    double x;
    const char* expected;
  };
  const Case cases[] = {
      {-45.0, "45 s"},     {45.4, "45 s"},      {89.4, "89 s"},
      {89.6, "90 s"},      {0.5, "0 s"},        {1.5, "2 s"},
      {2.5, "2 s"},        {90.0, "2 min"},     {150.0, "2 min"},  // 2.5 min, to even
      {210.0, "4 min"},    {5399.0, "90 min"},  {5400.0, "1 h 30"},
      {7230.0, "2 h 01"},  {7199.0, "2 h 00"},  // 59.98 min carried into the hour
      {-7230.0, "2 h 01"}, {kDurationNan, "—"}, {kDurationInf, "—"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_duration_short(c.x), c.expected) << c.x;
  EXPECT_FALSE(format_duration_short(1e300).empty());  // held in range, no overflow
}

}  // namespace
}  // namespace vexo
