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

std::string_view next_line(std::string_view text, std::size_t& pos) {
  const std::size_t end = std::min(text.find('\n', pos), text.size());
  std::string_view line = text.substr(pos, end - pos);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  pos = end + 1;
  return line;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  // Observation lines run to about 40 bytes; a closer guess saves the regrowths.
  lines.reserve(text.size() / 32 + 1);
  std::size_t pos = 0;
  while (pos < text.size()) lines.push_back(next_line(text, pos));
  return lines;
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
