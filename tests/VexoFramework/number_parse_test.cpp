// Typed numbers in either language, and the trimmed display of numbers.
#include "VexoFramework/number_parse.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexo::fw {
namespace {

TEST(ParseLocalizedNumber, AcceptsBothNotations) {
  struct Case {
    const char* text;
    double value;
  };
  // The UTF-8 literals are split because a hex escape takes in every hex digit that follows:
  // "\x923" would be one oversized escape, not the last byte of the minus sign and a 3.
  const Case cases[] = {
      {"1,5", 1.5},
      {"1.5", 1.5},
      {"\xE2\x88\x92"
       "3",
       -3},
      {"-3", -3},
      {"  42 \t", 42},
      {"1e3", 1000},
      {"+2", 2},
      {".5", 0.5},
      {"5.", 5},
      {"-1,25E-2", -0.0125},
      {"\xC2\xA0"
       "7\xE2\x80\xAF",
       7},  // no-break and narrow no-break spaces are white space
  };
  for (const auto& c : cases) {
    const auto v = parse_localized_number(c.text);
    // The assertion leaves the test on an empty result, so the dereference below is not reached
    // without a value.
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
  }
}

TEST(ParseLocalizedNumber, RejectsWhatIsNotOneNumber) {
  // White space is accepted around a number but not inside it, and a comma and a point may not
  // appear together.
  for (const char* text :
       {"", "   ", "1 000", "1,000.5", ".", "-", "abc", "1e", "1.2.3", "--1", "0x10", "1-"}) {
    EXPECT_FALSE(parse_localized_number(text).has_value()) << text;
  }
}

TEST(ParseLocalizedNumber, SpecialWordsAndRange) {
  EXPECT_TRUE(std::isinf(*parse_localized_number("Infinity")));
  EXPECT_LT(*parse_localized_number("-inf"), 0);
  EXPECT_TRUE(std::isnan(*parse_localized_number("NaN")));
  // Overflow and underflow still count as parsed: they give infinity and zero, not an empty
  // result.
  EXPECT_TRUE(std::isinf(*parse_localized_number("1e999")));
  EXPECT_EQ(*parse_localized_number("1e-999"), 0.0);
}

TEST(FormatNumberTrimmed, SixDecimalsTrimmed) {
  struct Case {
    double value;
    const char* text;
  };
  // Rounding to six decimals comes before trimming: 0.1234567 becomes 0.123457, and -0.0000001
  // becomes zero but keeps its sign. Zeros before the decimal point stay, as in 100, and values
  // that are not finite show as 0.
  const Case cases[] = {{1.5, "1.5"},       {2.0, "2"},   {0.1234567, "0.123457"},
                        {-0.0000001, "-0"}, {NAN, "0"},   {INFINITY, "0"},
                        {-12.25, "-12.25"}, {100, "100"}, {0.0, "0"}};
  for (const auto& c : cases) EXPECT_EQ(format_number_trimmed(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace vexo::fw
