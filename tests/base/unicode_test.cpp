/*
 * Checks the UTF-8 text helpers, with inputs that ASCII-only handling would get wrong:
 * lower-casing, replacing malformed bytes with U+FFFD, trimming, and the classes of single code
 * points.
 */
#include "base/unicode.h"

#include <gtest/gtest.h>

namespace vexo::unicode {
namespace {

TEST(Unicode, LowerCasesBeyondAscii) {
  EXPECT_EQ(to_lower("Vitesse GPS"), "vitesse gps");
  EXPECT_EQ(to_lower("ÉTÉ Ωmega"), "été ωmega");
  EXPECT_EQ(to_lower(""), "");
}

// The surrogate gives three marks because ED must be followed by 80 to 9F: A0 breaks the sequence
// after one byte, then A0 and 80 are strays themselves. One literal is split before b, which would
// otherwise extend the hex escape.
TEST(Unicode, LossyConversionReplacesEachInvalidSubpart) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"abc", "abc"},
      {"a\xff" "b", "a\xEF\xBF\xBD" "b"},
      {"\xC3", "\xEF\xBF\xBD"},                          // truncated two-byte sequence
      {"\xE2\x82", "\xEF\xBF\xBD"},                      // truncated three-byte sequence: one U+FFFD
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},        // valid "été"
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate is three subparts
  };
  for (const auto& c : cases) EXPECT_EQ(to_utf8_lossy(c.in), c.out) << c.in;
}

TEST(Unicode, TrimUsesWhiteSpaceProperty) {
  EXPECT_EQ(trim("  x y \t\n"), "x y");
  EXPECT_EQ(trim("\xC2\xA0" "vitesse" "\xE2\x80\x83"), "vitesse");  // no-break space, em space
  EXPECT_EQ(trim("   "), "");
}

TEST(Unicode, Properties) {
  EXPECT_TRUE(is_alphabetic(U'é'));
  EXPECT_TRUE(is_alphabetic(U'Δ'));
  EXPECT_TRUE(is_numeric(U'²'));
  EXPECT_FALSE(is_alphanumeric(U'-'));
  EXPECT_TRUE(is_white_space(U'\u00A0'));
}

}  // namespace
}  // namespace vexo::unicode
