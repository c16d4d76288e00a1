#pragma once
// Fixed-column fields of RINEX text: lines as views into the file, byte slices that respect
// UTF-8 boundaries, and the strict integer and number forms the format writes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vexo::rinex {

// Lines split at LF, one trailing CR dropped; views into `text`, nothing copied.
std::vector<std::string_view> split_lines(std::string_view text);
// The line starting at `pos` (as split_lines cuts it); `pos` moves past its LF. Call while
// pos < text.size().
std::string_view next_line(std::string_view text, std::size_t& pos);

// The field helpers below run for every value of a day's file, so they are inline.
inline bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// A UTF-8 continuation byte sits inside a character, never at its start.
inline bool on_boundary(std::string_view line, std::size_t at) {
  return at >= line.size() || (static_cast<unsigned char>(line[at]) & 0xC0) != 0x80;
}

// Bytes [a, b) when the line holds them all and both ends fall on character boundaries,
// else empty.
inline std::string_view slice(std::string_view line, std::size_t a, std::size_t b) {
  if (a > b || b > line.size() || !on_boundary(line, a) || !on_boundary(line, b)) return {};
  return line.substr(a, b - a);
}

// Bytes [a, min(b, size)), empty when `a` is past the end or off a character boundary.
inline std::string_view slice_upto(std::string_view line, std::size_t a, std::size_t b) {
  if (a >= line.size()) return {};
  return slice(line, a, std::min(b, line.size()));
}

inline std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// The observation values' own form, [-]digits.digits with at most 15 digits, without
// from_chars: the digits make an exact integer and the power of ten is exact, so the one
// rounding of the division gives the same double as a full parse. Anything else,
// exponents included: nullopt (parse_number reads those).
inline std::optional<double> parse_fixed_point(std::string_view s) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::size_t i = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) ++i;
  std::uint64_t mantissa = 0;
  int digits = 0;
  int decimals = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
      if (++digits > 15) return std::nullopt;
      decimals += point;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;
  const double v = static_cast<double>(mantissa) / kPowers[decimals];
  return negative ? -v : v;
}

// Eight text bytes as one word, the first byte in the low bits: 0x80 in each byte that is
// not a decimal digit.
inline std::uint64_t not_digit_bytes(std::uint64_t w) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHigh = 0x8080808080808080;
  const std::uint64_t below = (w | kHigh) - kOnes * '0';  // high bit cleared when byte < '0'
  const std::uint64_t above = (w & ~kHigh) + kOnes * (0x80 - ('9' + 1));  // set when > '9'
  return (~below | above | w) & kHigh;
}

// Eight digit values (0 to 9), the most significant in the low byte, as one integer.
inline std::uint64_t eight_digits(std::uint64_t v) {
  v = v * 10 + (v >> 8);
  return (((v & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
          (((v >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
         32;
}

// A value as RINEX writes it, F14.3 in its 14 columns: blanks, an optional minus, digits,
// the point at column 10 and three decimals. The eight columns before the point are read
// at once; the mantissa is exact below 2^53, so the one rounding of the division gives the
// double a full parse gives. Anything else: nullopt.
inline std::optional<double> parse_f14_3(std::string_view s) {
  if (s.size() != 14 || s[10] != '.') return std::nullopt;
  const auto digit = [](char c) { return static_cast<unsigned>(c - '0') < 10; };
  if (!digit(s[11]) || !digit(s[12]) || !digit(s[13])) return std::nullopt;
  const std::uint64_t frac = static_cast<std::uint64_t>(s[11] - '0') * 100 +
                             static_cast<std::uint64_t>(s[12] - '0') * 10 +
                             static_cast<std::uint64_t>(s[13] - '0');
  // Columns 2 to 9, column 2 in the low byte.
  std::uint64_t w = 0;
  for (int i = 7; i >= 0; --i) w = w << 8 | static_cast<unsigned char>(s[2 + i]);
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  const std::uint64_t not_digit = not_digit_bytes(w);
  // The digits run from the point back to the first byte that is not one.
  const int run = not_digit ? __builtin_clzll(not_digit) / 8 : 8;
  const int prefix = 8 - run;  // bytes of columns 2 to 9 before the digits
  const std::uint64_t digit_bytes = run == 0 ? 0 : ~std::uint64_t{0} << (8 * prefix);
  // Everything before the digits is blank, but for one minus right before them.
  bool negative = false;
  std::uint64_t head = w & ~digit_bytes;
  std::uint64_t blanks = kOnes * ' ' & ~digit_bytes;
  char c0 = s[0], c1 = s[1];
  std::uint64_t high_digits = 0;
  if (prefix > 0) {
    const int top = 8 * (prefix - 1);
    if ((head >> top & 0xFF) == '-') {
      negative = true;
      head = (head & ~(std::uint64_t{0xFF} << top)) | std::uint64_t{' '} << top;
    }
    if (head != blanks || c0 != ' ' || c1 != ' ') return std::nullopt;
  } else if (digit(c1)) {
    high_digits = static_cast<std::uint64_t>(c1 - '0');
    if (digit(c0)) {
      high_digits += static_cast<std::uint64_t>(c0 - '0') * 10;
    } else if (c0 == '-') {
      negative = true;
    } else if (c0 != ' ') {
      return std::nullopt;
    }
  } else if (c1 == '-') {
    negative = true;
    if (c0 != ' ') return std::nullopt;
  } else if (c1 != ' ' || c0 != ' ') {
    return std::nullopt;
  }
  const std::uint64_t v = eight_digits((w & digit_bytes) - (kOnes * '0' & digit_bytes));
  const std::uint64_t mantissa = (high_digits * 100'000'000 + v) * 1000 + frac;
  const double value = static_cast<double>(mantissa) / 1000.0;
  return negative ? -value : value;
}

std::vector<std::string_view> words(std::string_view s);

// Trimmed field as an optionally signed decimal integer.
std::optional<std::int64_t> parse_integer(std::string_view field);
std::optional<std::uint64_t> parse_unsigned(std::string_view field);
std::optional<std::uint8_t> parse_u8(std::string_view field);
// Trimmed field as a decimal number: sign, fraction and exponent optional; no inf or nan.
std::optional<double> parse_number(std::string_view field);

// Proleptic Gregorian dates as the files' epochs write them; days counted from 1970-01-01.
bool valid_date(std::int64_t year, std::int64_t month, std::int64_t day);
std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day);

}  // namespace vexo::rinex
