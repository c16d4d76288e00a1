#pragma once
// The text of one CSV cell turned into what the import keeps: trimmed text, a number, a
// time stamp. Inline because they run once per cell of files with tens of millions of cells.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "base/unicode.h"

namespace vexo {

// Strips Unicode white space at both ends; ASCII first, the full rule only when a byte
// outside ASCII stands at an end.
inline std::string_view trim_cell(std::string_view s) {
  auto ascii_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!s.empty() && ascii_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && ascii_space(s.back())) s.remove_suffix(1);
  if (!s.empty() && (static_cast<unsigned char>(s.front()) >= 0x80 ||
                     static_cast<unsigned char>(s.back()) >= 0x80)) {
    return unicode::trim(s);
  }
  return s;
}

namespace detail {
// For a number too large or too small for a double: ±infinity when its decimal magnitude is
// above one, else ±0 (the text is known to be a well-formed decimal number).
double out_of_range_number(std::string_view s);
}  // namespace detail

// Plain decimals of at most 15 digits ("-12.345"), the bulk of logger files, without the
// general parser: the digits make an exact integer and 10^k is exact for k ≤ 22, so one
// division gives the correctly rounded value, the same as from_chars. False for any other
// form (exponent, words, too many digits), which the general parser takes.
inline bool parse_plain_decimal(std::string_view s, double& out) {
  constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* p = s.data();
  const char* const end = p + s.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  std::uint64_t mantissa = 0;
  int digits = 0;
  int fraction = 0;
  for (; p != end && static_cast<unsigned>(*p - '0') < 10 && digits <= 15; ++p, ++digits) {
    mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
  }
  if (p != end && *p == '.') {
    ++p;
    for (; p != end && static_cast<unsigned>(*p - '0') < 10 && digits <= 15;
         ++p, ++digits, ++fraction) {
      mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    }
  }
  if (p != end || digits == 0 || digits > 15) return false;
  const double v = static_cast<double>(mantissa) / kPow10[fraction];
  out = negative ? -v : v;
  return true;
}

// A decimal number (optional sign, point as decimal separator, optional exponent, or inf,
// infinity and nan in any case) after trimming; NaN for an empty or unreadable cell.
[[gnu::always_inline]] inline double parse_cell_number(std::string_view cell) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  std::string_view s = trim_cell(cell);
  if (s.empty()) return kNaN;
  if (s.front() == '+') {  // from_chars takes no plus sign
    s.remove_prefix(1);
    if (s.empty() || s.front() == '-' || s.front() == '+') return kNaN;
  }
  double v = 0.0;
  if (parse_plain_decimal(s, v)) return v;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (end != s.data() + s.size()) return kNaN;
  if (ec == std::errc::result_out_of_range) return detail::out_of_range_number(s);
  if (ec != std::errc{}) return kNaN;
  return v;
}

// No time stamp: smaller than any stamp that reads (years 0000 to 9999).
inline constexpr std::int64_t kNoStamp = std::numeric_limits<std::int64_t>::min();

// "YYYY-MM-DD HH:MM:SS" with an optional fraction of up to nine digits (further digits are
// ignored), after trimming; microseconds since 1970-01-01 00:00:00, the written time taken
// as UTC; kNoStamp when the text does not match.
std::int64_t parse_cell_stamp(std::string_view cell);

// A time cell without a stamp read as seconds: a finite number, else NaN (the words inf and
// nan are no time).
inline double parse_cell_seconds(std::string_view cell) {
  const double v = parse_cell_number(cell);
  return std::isfinite(v) ? v : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace vexo
