#pragma once
// Fixed-column fields of RINEX text: lines as views into the file, byte slices that respect
// UTF-8 boundaries, and the strict integer and number forms the format writes.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace vexo::rinex {

// Where the line starting at `pos` ends: its LF, or the end of the text. Empty lines are
// common (a satellite's last value line often is one), so they are seen without memchr.
// Call while pos < text.size().
inline std::size_t line_end(std::string_view text, std::size_t pos) {
  if (text[pos] == '\n') return pos;
  const void* lf = std::memchr(text.data() + pos, '\n', text.size() - pos);
  return lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) : text.size();
}

// The line starting at `pos`, cut at LF with one trailing CR dropped; a view into `text`,
// nothing copied. `pos` moves past its LF. Call while pos < text.size().
inline std::string_view next_line(std::string_view text, std::size_t& pos) {
  const std::size_t end = line_end(text, pos);
  std::string_view line(text.data() + pos, end - pos);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  pos = end + 1;
  return line;
}

// Lines split as next_line cuts them; views into `text`, nothing copied.
std::vector<std::string_view> split_lines(std::string_view text);

// The lines of a text in one pass, each read while its bytes are still in cache: no list of
// lines is built, and lines that are only stepped over are never looked into.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : text_(text) {}
  bool done() const { return pos_ >= text_.size(); }
  // Call only while !done().
  std::string_view next() { return next_line(text_, pos_); }
  // Steps over up to `n` lines: counts come from the file and may lie.
  void skip(std::uint64_t n) {
    for (; n > 0 && !done(); --n) pos_ = line_end(text_, pos_) + 1;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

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

// A blank value column, 14 spaces, is checked as two words rather than byte by byte.
inline bool all_spaces(std::string_view s) {
  constexpr std::uint64_t kSpaces = 0x2020202020202020;
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    if (w != kSpaces) return false;
  }
  for (; i < s.size(); ++i) {
    if (s[i] != ' ') return false;
  }
  return true;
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

// A value column in its common form, "  DDDDDDDD.DDD" (a pseudorange nearly always is),
// checked and read with no branch per byte, the words loaded as they lie (first byte low).
// The mantissa is exact below 2^53, so the one rounding of the division gives the double
// a full parse gives. False, `out` untouched, for any other text.
inline bool read_common_f14_3(std::string_view s, double& out) {
  static_assert(std::endian::native == std::endian::little);
  if (s.size() != 14 || s[0] != ' ' || s[1] != ' ' || s[10] != '.') return false;
  constexpr std::uint64_t kZeros = 0x3030303030303030;
  std::uint64_t before_point = 0;
  std::memcpy(&before_point, s.data() + 2, 8);
  std::uint32_t point_on = 0;
  std::memcpy(&point_on, s.data() + 10, 4);
  // ".DDD" with its point made a zero, and zeros above, for the digit check.
  const std::uint64_t decimals = (point_on & 0xFFFFFF00) | '0' | (kZeros << 32);
  if ((not_digit_bytes(before_point) | not_digit_bytes(decimals)) != 0) return false;
  const std::uint64_t d = decimals - kZeros;
  const std::uint64_t thousandths =
      (d >> 8 & 0xFF) * 100 + (d >> 16 & 0xFF) * 10 + (d >> 24 & 0xFF);
  const std::uint64_t mantissa = eight_digits(before_point - kZeros) * 1000 + thousandths;
  out = static_cast<double>(mantissa) / 1000.0;
  return true;
}

// The other forms of a value column: fewer digits, a minus, digits in columns 0 and 1.
std::optional<double> parse_f14_3_other_forms(std::string_view s);

// A value as RINEX writes it, F14.3 in its 14 columns: blanks, an optional minus, digits,
// the point at column 10 and three decimals, read to the double a full parse gives.
// Anything else: nullopt.
inline std::optional<double> parse_f14_3(std::string_view s) {
  if (double v = 0; read_common_f14_3(s, v)) return v;
  return parse_f14_3_other_forms(s);
}

// A two-byte field in its usual forms, "07" or " 7", without from_chars; -1 for any other
// form, which the full parse then reads (or refuses). A plain int: an optional here costs
// more than the parse.
inline int two_digit_field(std::string_view field) {
  if (field.size() != 2) return -1;
  const unsigned tens = static_cast<unsigned>(field[0] - '0');
  const unsigned units = static_cast<unsigned>(field[1] - '0');
  if (units > 9) return -1;
  if (tens <= 9) return static_cast<int>(tens * 10 + units);
  return field[0] == ' ' ? static_cast<int>(units) : -1;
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
