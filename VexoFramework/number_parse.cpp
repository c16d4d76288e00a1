#include "VexoFramework/number_parse.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "base/unicode.h"

namespace vexo::fw {

namespace {

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<double> parse_localized_number(std::string_view text) {
  const std::string_view trimmed = unicode::trim(text);
  std::string s;
  s.reserve(trimmed.size());
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    if (trimmed.compare(i, 3, "\xE2\x88\x92") == 0) {  // U+2212
      s += '-';
      i += 2;
    } else {
      s += trimmed[i] == ',' ? '.' : trimmed[i];
    }
  }
  std::string_view body = s;
  bool negative = false;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (iequals(body, "inf") || iequals(body, "infinity")) {
    return negative ? -HUGE_VAL : HUGE_VAL;
  }
  if (iequals(body, "nan")) return std::nan("");
  // from_chars takes no leading '+' and would read "inf" forms itself; both handled above.
  if (body.empty() || body[0] == '+' || body[0] == '-') return std::nullopt;
  // A point alone, or a point with no digit on either side, is not a number.
  bool digit = false;
  for (char c : body) {
    if (c == 'e' || c == 'E') break;
    digit |= c >= '0' && c <= '9';
  }
  if (!digit) return std::nullopt;
  double value = 0;
  const auto [end, ec] =
      std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  if (end != body.data() + body.size() || ec == std::errc::invalid_argument) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Out of range reads as infinity, or as zero for a tiny number, as strtod would.
    const auto e = body.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && body.find('-', e) != std::string_view::npos;
    value = tiny ? 0.0 : HUGE_VAL;
  }
  return negative ? -value : value;
}

std::string format_number_trimmed(double value) {
  if (!std::isfinite(value)) return "0";
  std::string s = fmt::format("{:.6f}", value);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace vexo::fw
