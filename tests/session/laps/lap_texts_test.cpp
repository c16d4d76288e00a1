// The lap time with the French comma, and values that are not finite.
#include "session/laps/lap_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vexo {
namespace {

constexpr double kLapTextsNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(LapTexts, LocalSeparator) {
  struct Case {
    double t;
    bool keep_point;
    const char* expected;
  };
  const Case cases[] = {
      {83.456, false, "1:23,456"}, {83.456, true, "1:23.456"}, {12.5, false, "12,500"},
      {kLapTextsNan, false, "—"},  {kLapTextsNan, true, "—"},  {kInf, false, "—"},
  };
  // Minutes appear only when there are some: 83.456 s is 1:23, while 12.5 s has no minute part and
  // is filled to three decimals. NaN and infinity give a dash.
  for (const Case& c : cases)
    EXPECT_EQ(format_lap_time_local(c.t, c.keep_point), c.expected) << c.t;
}

TEST(LapTexts, FixedDecimalsUseTheLanguageAndTheTrueMinus) {
  // The sign is the typographic minus, not the ASCII hyphen, so comparing with "-1,5" would fail.
  // With no decimals the separator goes too.
  EXPECT_EQ(format_fixed_decimals(-1.5, 1, false), "−1,5");
  EXPECT_EQ(format_fixed_decimals(-1.5, 1, true), "−1.5");
  EXPECT_EQ(format_fixed_decimals(2.0, 0, false), "2");
  EXPECT_EQ(format_fixed_decimals(12.3456, 3, true), "12.346");
}

}  // namespace
}  // namespace vexo
