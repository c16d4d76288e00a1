/*
 * Converts between the window's date and time fields and seconds since 1970 with integer calendar
 * arithmetic. Typed text goes through a strict field reader, then range checks, then a day count
 * to which the seconds of the day are added. The way back splits the seconds into a day and a
 * remainder with a floored division, so that times before 1970 also come out right.
 */
#include "session/rtk/rtk_start_time.h"

#include <fmt/format.h>

#include <cstddef>

namespace vexo {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's days_from_civil).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // The -3 wraps in unsigned arithmetic and the sum wraps back, so March is month 0. For
  // 2000-03-01 the era is 5 and `doe` is 0, giving 5 * 146097 - 719468 = 11017 days.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t y;
  unsigned m;
  unsigned d;
};

Civil civil_from_days(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // The corrections take out the leap days before dividing by 365: day 1460, a 29 February, gives
  // 1459 / 365 = 3 and not 4.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

bool leap(std::int64_t y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned days_in_month(std::int64_t y, unsigned m) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

// Reads the fields of `text` separated by `sep`, each 1 to `max_digits` digits, the whole
// text used up.
template <std::size_t N>
bool read_fields(std::string_view text, char sep, const unsigned (&max_digits)[N],
                 std::int64_t (&out)[N]) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) {
      if (at >= text.size() || text[at] != sep) return false;
      ++at;
    }
    std::int64_t value = 0;
    unsigned digits = 0;
    // The digit limit also keeps the value from overflowing. A longer field leaves a digit where
    // the separator or the end must be, so "2024-001-05" is refused.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < max_digits[i]) {
      value = value * 10 + (text[at] - '0');
      ++at;
      ++digits;
    }
    if (digits == 0) return false;
    out[i] = value;
  }
  return at == text.size();
}

std::optional<std::int64_t> read_date(std::string_view text) {
  std::int64_t f[3];
  if (!read_fields(text, '-', {4, 2, 2}, f)) return std::nullopt;
  const std::int64_t y = f[0];
  // The month is checked first because `days_in_month` uses it as a table index.
  if (f[1] < 1 || f[1] > 12) return std::nullopt;
  const auto m = static_cast<unsigned>(f[1]);
  if (f[2] < 1 || f[2] > days_in_month(y, m)) return std::nullopt;
  return days_from_civil(y, m, static_cast<unsigned>(f[2]));
}

std::optional<std::int64_t> read_time(std::string_view text) {
  std::int64_t f[3];
  std::int64_t hm[2];
  // Three fields are tried before two; "9:05" fails the first form and reads as 32700 seconds by
  // the second.
  if (read_fields(text, ':', {2, 2, 2}, f)) {
  } else if (read_fields(text, ':', {2, 2}, hm)) {
    f[0] = hm[0];
    f[1] = hm[1];
    f[2] = 0;
  } else {
    return std::nullopt;
  }
  // No lower bound is needed, as the reader accepts no sign. A leap second written as 60 is
  // refused.
  if (f[0] > 23 || f[1] > 59 || f[2] > 59) return std::nullopt;
  return f[0] * 3600 + f[1] * 60 + f[2];
}

// C++ division rounds toward zero; this rounds down. Second -1 falls in day -1, which leaves
// 86399, or 23:59:59 on 1969-12-31.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace

std::optional<double> rtk_start_time(std::string_view date, std::string_view time,
                                     double utc_offset_h) {
  const auto day = read_date(date);
  const auto second = read_time(time);
  if (!day || !second) return std::nullopt;
  // 14:00 typed on a clock two hours ahead of UTC gives 12:00 UTC; fractional offsets such as 5.5
  // work too.
  return static_cast<double>(*day * 86400 + *second) - utc_offset_h * 3600.0;
}

std::string utc_date_text(std::int64_t seconds) {
  const Civil c = civil_from_days(floor_div(seconds, 86400));
  return fmt::format("{:04}-{:02}-{:02}", c.y, c.m, c.d);
}

std::string utc_time_text(std::int64_t seconds) {
  const std::int64_t s = seconds - floor_div(seconds, 86400) * 86400;
  return fmt::format("{:02}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
}

}  // namespace vexo
