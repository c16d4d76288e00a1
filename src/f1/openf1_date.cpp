// RFC 3339 date-times to UTC microseconds. Every car-data and location row carries one, so
// the scan is a straight walk over fixed-width digit fields; the calendar arithmetic is the
// standard library's.

#include "f1/openf1_date.h"

#include <chrono>

namespace vexo {
namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;

// The decimal field of `count` digits at `at`, or -1 when one of them is no digit.
int digits_at(std::string_view s, std::size_t at, std::size_t count) {
  int v = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    const unsigned d = static_cast<unsigned char>(s[i]) - static_cast<unsigned>('0');
    if (d > 9) return -1;
    v = v * 10 + static_cast<int>(d);
  }
  return v;
}

}  // namespace

std::optional<std::int64_t> parse_rfc3339_micros(std::string_view s) {
  // "YYYY-MM-DDThh:mm:ss" is the shortest time part, "Z" the shortest zone.
  constexpr std::size_t kFixed = 19;
  if (s.size() < kFixed + 1) return std::nullopt;
  if (s[4] != '-' || s[7] != '-' || s[13] != ':' || s[16] != ':') return std::nullopt;
  if (s[10] != 'T' && s[10] != 't' && s[10] != ' ') return std::nullopt;
  const int year = digits_at(s, 0, 4);
  const int month = digits_at(s, 5, 2);
  const int day = digits_at(s, 8, 2);
  const int hour = digits_at(s, 11, 2);
  const int minute = digits_at(s, 14, 2);
  const int second = digits_at(s, 17, 2);
  if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) {
    return std::nullopt;
  }
  // A leap second has no place on the UTC microsecond scale used for the samples.
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{year},
                                         std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  if (!date.ok()) return std::nullopt;

  std::size_t pos = kFixed;
  std::int64_t micros = 0;
  if (s[pos] == '.') {
    ++pos;
    const std::size_t first = pos;
    std::int64_t scale = 100'000;
    for (; pos < s.size() && s[pos] >= '0' && s[pos] <= '9'; ++pos) {
      // Digits past the microsecond are read and dropped, never rounded up.
      micros += (s[pos] - '0') * scale;
      scale /= 10;
    }
    if (pos == first) return std::nullopt;
  }
  if (pos >= s.size()) return std::nullopt;

  std::int64_t offset_minutes = 0;
  const char zone = s[pos];
  if (zone == 'Z' || zone == 'z') {
    ++pos;
  } else if (zone == '+' || zone == '-') {
    if (s.size() - pos < 6 || s[pos + 3] != ':') return std::nullopt;
    const int off_hour = digits_at(s, pos + 1, 2);
    const int off_minute = digits_at(s, pos + 4, 2);
    if (off_hour < 0 || off_minute < 0 || off_hour > 23 || off_minute > 59) return std::nullopt;
    offset_minutes = off_hour * 60 + off_minute;
    if (zone == '-') offset_minutes = -offset_minutes;
    pos += 6;
  } else {
    return std::nullopt;
  }
  if (pos != s.size()) return std::nullopt;

  const std::int64_t days = std::chrono::sys_days{date}.time_since_epoch().count();
  // Local time minus the offset is UTC.
  const std::int64_t seconds =
      days * 86'400 + hour * 3'600 + minute * 60 + second - offset_minutes * 60;
  return seconds * kMicrosPerSecond + micros;
}

std::optional<double> parse_rfc3339_seconds(std::string_view text) {
  const auto micros = parse_rfc3339_micros(text);
  if (!micros) return std::nullopt;
  return static_cast<double>(*micros) / 1e6;
}

}  // namespace vexo
