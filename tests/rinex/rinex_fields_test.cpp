// Number fields: the short path for fixed-point values must give the very double a full
// parse gives, and leave every other form to it.

#include "rinex/rinex_fields.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace vexo::rinex {
namespace {

// Holds two number readers to a std::from_chars parse that must consume the whole text:
// parse_number on free-form fields and parse_f14_3 on 14-byte columns. Accepted texts must match
// it in value and in sign, and each reader also gets texts it must refuse.
std::optional<double> fields_full_parse(std::string_view s) {
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return v;
}

TEST(RinexFieldsTest, NumbersReadAsAFullParseReadsThem) {
  for (const std::string_view text :
       {"24482102.132", "-5936986.221", ".251", "-.009", ".000", "-0.000", "7", "1.",
        "999999999.999999", "123456789012345", "0.1", "20239158.901", "1e3", "-2.5E-2",
        "1234567890123456.5"}) {
    SCOPED_TRACE(text);
    const auto got = parse_number(text);
    const auto want = fields_full_parse(text);
    ASSERT_TRUE(got.has_value());
    ASSERT_TRUE(want.has_value());
    EXPECT_EQ(*got, *want);
    // -0.0 equals 0.0, so "-0.000" needs its sign checked apart.
    EXPECT_EQ(std::signbit(*got), std::signbit(*want));
  }
  // std::from_chars itself accepts "inf" and "nan", so the refusal has to be the reader's own.
  for (const std::string_view text : {"", "-", ".", "1.2.3", "+-1", "inf", "nan", "0x10", "1 2"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_number(text).has_value());
  }
  // The reference takes neither leading blanks nor a plus sign, hence the literal.
  EXPECT_EQ(parse_number("  +12.5 "), 12.5);
}

TEST(RinexFieldsTest, ValueColumnsReadAsAFullParseReadsThem) {
  for (const std::string_view text :
       {"  24482102.132", " -5936986.221", "          .251", "         -.009", "          .000",
        "1131857102.133", "-131857102.133", " 131857102.133", "-9999999999.999", "        -0.500",
        "        12.345", "0000000001.000"}) {
    SCOPED_TRACE(text);
    const auto got = parse_f14_3(text);
    const auto want = fields_full_parse(trim(text));
    // Any other length must be refused, even around a valid number: " -5936986.221" has 13 bytes.
    if (text.size() != 14) {
      EXPECT_FALSE(got.has_value());
      continue;
    }
    ASSERT_TRUE(got.has_value());
    ASSERT_TRUE(want.has_value());
    EXPECT_EQ(*got, *want);
    EXPECT_EQ(std::signbit(*got), std::signbit(*want));
  }
  // "24482102.132" with two blanks after it fills 14 bytes, but its point is at byte 8 instead of
  // 10.
  for (const std::string_view text :
       {"  24482102,132", "  2448 102.132", " - 5936986.221", "  -5936-86.221", "x 24482102.132",
        "  24482102.13 ", "24482102.132  ", "     1e3.000  ", "  --1234.000", "          .   "}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_f14_3(text).has_value());
  }
}

}  // namespace
}  // namespace vexo::rinex
