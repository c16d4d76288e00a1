// The lap time text: minutes and seconds, the carry just under a minute, negative and not
// finite times.
#include "data/lap_time_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace vexo {
namespace {

constexpr double kLapTimeNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kLapTimeInf = std::numeric_limits<double>::infinity();

TEST(LapTimeText, MinuteCarryNegativeAndNotFinite) {
  struct Case {
    double t;
    const char* expected;
  };
  const Case cases[] = {
      {0.0, "0.000"},         {-0.0, "0.000"},       {59.9994, "59.999"},
      {59.9996, "60.000"},  // no carry under a minute
      {60.0, "1:00.000"},     {65.2, "1:05.200"},    {83.4567, "1:23.457"},
      {119.9999, "2:00.000"}, {600.05, "10:00.050"}, {3599.9996, "60:00.000"},
      {kLapTimeNan, "—"},     {kLapTimeInf, "—"},    {-kLapTimeInf, "—"},
      {3725.5, "62:05.500"},  {-5.5, "-5.500"},  // a negative time as it is, not as the seconds of
                                                 // minute −1
  };
  for (const Case& c : cases) EXPECT_EQ(format_lap_time(c.t), c.expected) << c.t;
  EXPECT_FALSE(format_lap_time(1e300).empty());  // minutes held in the 64-bit range
}

}  // namespace
}  // namespace vexo
