#include "rinex/rinex_fields.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace vexo::rinex {

namespace {

// from_chars takes no leading '+', the format may write one.
std::string_view drop_plus(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  return s;
}

}  // namespace

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  // Observation lines run to about 40 bytes; a closer guess saves the regrowths.
  lines.reserve(text.size() / 32 + 1);
  std::size_t pos = 0;
  while (pos < text.size()) lines.push_back(next_line(text, pos));
  return lines;
}

// The eight columns before the point are read at once.
std::optional<double> parse_f14_3_other_forms(std::string_view s) {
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

std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && is_blank(s[i])) ++i;
    const std::size_t start = i;
    while (i < s.size() && !is_blank(s[i])) ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

std::optional<std::int64_t> parse_integer(std::string_view field) {
  std::string_view s = trim(field);
  if (!s.empty() && s.front() == '+' && s.size() > 1 && s[1] == '-') return std::nullopt;
  s = drop_plus(s);
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<std::uint64_t> parse_unsigned(std::string_view field) {
  const std::string_view s = drop_plus(trim(field));
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<std::uint8_t> parse_u8(std::string_view field) {
  const auto v = parse_unsigned(field);
  if (!v || *v > std::numeric_limits<std::uint8_t>::max()) return std::nullopt;
  return static_cast<std::uint8_t>(*v);
}

std::optional<double> parse_number(std::string_view field) {
  std::string_view s = trim(field);
  if (const auto fixed = parse_fixed_point(s)) return fixed;
  if (!s.empty() && s.front() == '+' && s.size() > 1 && s[1] == '-') return std::nullopt;
  s = drop_plus(s);
  // Only digits, sign, point and exponent: keeps "inf", "nan" and hex forms out.
  const bool plain = std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
  });
  double v = 0;
  if (s.empty() || !plain) return std::nullopt;
  const auto [end, ec] =
      std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return v;
}

bool valid_date(std::int64_t year, std::int64_t month, std::int64_t day) {
  // No file means a year this far out, and its day count would overflow 64 bits.
  constexpr std::int64_t kYearLimit = 1'000'000'000'000;
  if (year < -kYearLimit || year > kYearLimit) return false;
  if (month < 1 || month > 12 || day < 1) return false;
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

// The civil-days algorithm: eras of 400 years, years starting in March.
std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yoe = year - era * 400;
  const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace vexo::rinex
