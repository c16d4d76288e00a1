// Number texts of the stored documents: the fixed/exponent layout and its boundaries at
// each width, and the digits cross-checked against Python's and numpy's shortest forms.

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "json/json_writer.h"

namespace vexo::json {
namespace {

// Checks number texts in two ways. Tables pin exact strings for format_f64 and format_f32,
// including values on both sides of each switch to exponent form. A fixture of bit patterns with
// reference texts then runs through the same functions, where decompose reduces both texts to
// sign, digits and exponent so that a different layout is not taken for a different number.
struct F64Case {
  double value;
  const char* text;
};

TEST(NumberFormat, DoubleFixedAndExponentForms) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Comparing text also tells -0.0 from 0.0, which == on the values would not. A positive exponent
  // carries a plus sign.
  const F64Case cases[] = {
      {3.0, "3.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {-0.5, "-0.5"},
      {0.1, "0.1"},
      {61.25, "61.25"},
      {1024.0, "1024.0"},
      {12345.678, "12345.678"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {1.5e16, "1.5e+16"},
      {123456789012345680.0, "1.2345678901234568e+17"},
      {0.00001, "0.00001"},
      {0.00025, "0.00025"},
      {0.000001, "1e-6"},
      {2.5e-7, "2.5e-7"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {5e-324, "5e-324"},
      {-1e-100, "-1e-100"},
      {std::nan(""), "null"},
      {kInf, "null"},
      {-kInf, "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_f64(c.value), c.text) << c.text;
}

struct F32Case {
  float value;
  const char* text;
};

TEST(NumberFormat, FloatIsFormattedFromItsOwnWidth) {
  // Floats leave the fixed form at other points than doubles: 0.000001 is still written out here,
  // but 1e13 no longer is.
  const F32Case cases[] = {
      {0.1f, "0.1"},  // not 0.10000000149011612
      {0.55f, "0.55"},
      {1e12f, "1000000000000.0"},
      {1e13f, "1e+13"},
      {0.000001f, "0.000001"},
      {1e-7f, "1e-7"},
      {-0.0f, "-0.0"},
      {3.0f, "3.0"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::quiet_NaN(), "null"},
      {std::numeric_limits<float>::infinity(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_f32(c.value), c.text) << c.text;
}

// Sign, significant digits (no leading or trailing zeros) and decimal exponent of the
// first digit, whatever the layout of the text.
struct Decimal {
  bool negative = false;
  std::string digits;
  long exponent = 0;
  bool operator==(const Decimal&) const = default;
};

// Both layouts lead to the same parts. For 0.00025, digits is 000025, point is 1 and first is 4,
// so the exponent is 1 - 4 - 1 + 0 = -4. For 2.5e-4 it is 1 - 0 - 1 - 4 = -4.
Decimal decompose(const std::string& text) {
  Decimal d;
  std::size_t i = 0;
  if (text[i] == '-') {
    d.negative = true;
    ++i;
  }
  std::string digits;
  long point = -1;  // digits before the point
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      point = static_cast<long>(digits.size());
    } else {
      digits += text[i];
    }
  }
  if (point < 0) point = static_cast<long>(digits.size());
  long exponent = 0;
  if (i < text.size()) {
    ++i;
    // from_chars accepts a minus but no plus; left in place, the plus would keep exponent at 0.
    if (text[i] == '+') ++i;
    std::from_chars(text.data() + i, text.data() + text.size(), exponent);
  }
  const auto first = digits.find_first_not_of('0');
  // Zero has no significant digits, so only its sign is kept.
  if (first == std::string::npos) return d;
  const auto last = digits.find_last_not_of('0');
  d.digits = digits.substr(first, last - first + 1);
  d.exponent = point - static_cast<long>(first) - 1 + exponent;
  return d;
}

TEST(NumberFormat, DigitsMatchIndependentShortestForms) {
  std::ifstream in(VEXO_FIXTURES_DIR "/json_float_repr/floats.txt");
  ASSERT_TRUE(in) << "fixture missing";
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind, hex, reference;
    fields >> kind >> hex >> reference;
    std::uint64_t bits = 0;
    // from_chars takes no 0x prefix, so this column must hold bare hex digits.
    std::from_chars(hex.data(), hex.data() + hex.size(), bits, 16);
    const std::string ours =
        kind == "d" ? format_f64(std::bit_cast<double>(bits))
                    : format_f32(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
    ASSERT_EQ(decompose(ours), decompose(reference)) << line << " → " << ours;
    // The layout: exponent notation exactly outside the fixed span of the width.
    const long e = decompose(reference).exponent;
    const bool fixed = kind == "d" ? (e >= -5 && e <= 15) : (e >= -6 && e <= 12);
    ASSERT_EQ(ours.find('e') == std::string::npos, fixed) << ours;
    if (fixed) {
      ASSERT_NE(ours.find('.'), std::string::npos) << ours;
    }
    ++checked;
  }
  // An empty or cut-off fixture would otherwise pass, since the loop would check little or
  // nothing.
  EXPECT_GT(checked, 6000);
}

}  // namespace
}  // namespace vexo::json
