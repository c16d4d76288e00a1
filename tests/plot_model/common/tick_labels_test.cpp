// Tick labels of plot axes and typed numbers for settings, in both languages.

#include "plot_model/common/tick_labels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "i18n/i18n.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

// Checks the decimals a tick step needs, the labels written with them, and the reading of typed
// numbers, mostly against tables of cases. The fixture starts each test in French, which gives a
// decimal comma and the U+2212 minus sign; a test that wants a point and a hyphen switches to
// English first.
class TickLabels : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so a language set in one does not carry over to
  // the next.
  ScopedLang lang_{Lang::Fr};
};

TEST_F(TickLabels, DecimalsWriteTheStepExactly) {
  struct Case {
    double step;
    int decimals;
  };
  // 0.1 * 3.0 is slightly more than 0.3 in binary and must still give one decimal. Zero, negative
  // and non-finite steps give none.
  for (const Case c :
       {Case{0.5, 1}, Case{0.25, 2}, Case{0.02, 2}, Case{10.0, 0}, Case{1.0, 0}, Case{2.5, 1},
        Case{0.1 * 3.0, 1}, Case{0.2, 1}, Case{5e-7, 7}, Case{1e-12, 12}, Case{0.0, 0},
        Case{-1.0, 0}, Case{std::numeric_limits<double>::quiet_NaN(), 0},
        Case{std::numeric_limits<double>::infinity(), 0}})
    EXPECT_EQ(step_decimals(c.step), c.decimals) << c.step;
  // Nothing overflows on the smallest steps.
  EXPECT_LE(step_decimals(std::numeric_limits<double>::denorm_min()), 330);
}

TEST_F(TickLabels, OneTwoFiveStepsReadApart) {
  lang_.set(Lang::En);
  std::string ticks;
  // Multiples of 0.5 are exact in binary, so the loop does reach 1.5.
  for (double v = 0.0; v <= 1.5; v += 0.5) ticks += value_tick_label(v, 0.5) + ", ";
  EXPECT_EQ(ticks, "0, 0.5, 1, 1.5, ");
  EXPECT_EQ(value_tick_label(0.75, 0.25), "0.75");
  // The step allows two decimals, but the trailing zero of 0.50 is dropped.
  EXPECT_EQ(value_tick_label(0.5, 0.25), "0.5");
  EXPECT_EQ(value_tick_label(0.30000000000000004, 0.1), "0.3");
  EXPECT_EQ(value_tick_label(1500.0, 500.0), "1500");
  EXPECT_EQ(value_tick_label(40.0, 20.0), "40");
  EXPECT_EQ(value_tick_label(-1e-17, 0.1), "0");  // a zero tick made by arithmetic
  EXPECT_EQ(value_tick_label(-0.3, 0.1), "-0.3");
}

TEST_F(TickLabels, FrenchCommaAndMinusSign) {
  EXPECT_EQ(value_tick_label(-2.0, 0.5), "\u22122");
  EXPECT_EQ(value_tick_label(-2.5, 0.5), "\u22122,5");
  EXPECT_EQ(value_tick_label(0.25, 0.01), "0,25");
  EXPECT_EQ(value_tick_label(-20.0, 10.0), "\u221220");
}

TEST_F(TickLabels, SettingNumbersAreFinite) {
  struct Case {
    const char* text;
    std::optional<double> want;
  };
  // An empty want means the text is refused. Spaces are accepted around a number but not inside
  // it, a comma counts as the decimal sign and not as a thousands separator, and 1e999 is too
  // large for a double.
  const Case cases[] = {{"1,5", 1.5},    {"1.5", 1.5},    {"\u22123", -3.0}, {"-3", -3.0},
                        {"  42 ", 42.0}, {"1e3", 1000.0}, {"1 000", {}},     {"1,000.5", {}},
                        {"", {}},        {"inf", {}},     {"-Infinity", {}}, {"nan", {}},
                        {"1e999", {}}};
  for (const Case& c : cases) EXPECT_EQ(parse_setting_number(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace vexo
