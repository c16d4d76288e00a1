/*
 * Writes numbers as text with the decimal sign the language wants, on top of `format_lap_time` and
 * fmt.
 */
#include "session/laps/lap_texts.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

namespace vexo {

namespace {

void replace_all(std::string& s, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a `to` that contains `from` is not replaced
  // again. `from` must not be empty.
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
}

}  // namespace

std::string format_lap_time_local(double t, bool keep_point) {
  std::string text = format_lap_time(t);
  if (!keep_point) std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

std::string format_fixed_decimals(double value, unsigned decimals, bool english) {
  decimals = std::min(decimals, 65535u);
  std::string s = fmt::format("{:.{}f}", value, decimals);
  // U+2212 takes several bytes in UTF-8, so a character-by-character replace can't insert it.
  replace_all(s, "-", "−");
  if (!english) std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

}  // namespace vexo
