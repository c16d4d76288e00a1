/*
 * Handles the cell text that needs more than the inline parsers: the sign and size of a number
 * that from_chars found out of range, and date-times as microseconds since 1970. The stamp parser
 * moves one position through the trimmed text by way of two small helpers and returns kNoStamp at
 * the first mismatch. No state is kept between calls.
 */
#include "data/csv_cells.h"

#include <chrono>

namespace vexo {

namespace detail {

double out_of_range_number(std::string_view s) {
  bool negative = false;
  std::size_t i = 0;
  if (i < s.size() && s[i] == '-') {
    negative = true;
    ++i;
  }
  // Decimal order of magnitude of the first non-zero digit, relative to the point.
  std::int64_t order = 0;
  bool seen_nonzero = false;
  bool after_point = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '.') {
      after_point = true;
    } else if (c >= '0' && c <= '9') {
      if (!seen_nonzero && c != '0') seen_nonzero = true;
      // "123" gives 3, "0.5" gives 0 and "0.05" gives -1; with the exponent added, "0.05e400" ends
      // at 399 and so becomes infinity.
      if (!after_point && seen_nonzero) ++order;
      if (after_point && !seen_nonzero) --order;
    } else {
      break;  // the exponent
    }
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) exp_negative = s[i++] == '-';
    std::int64_t exponent = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      // Clamped: beyond a million the answer no longer changes.
      if (exponent < 1'000'000) exponent = exponent * 10 + (s[i] - '0');
    }
    order += exp_negative ? -exponent : exponent;
  }
  // The sign of the order is enough here, since the value is already known not to fit a double.
  const double magnitude = order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -magnitude : magnitude;
}

}  // namespace detail

namespace {

// Reads between `min` and `max` digits at `pos`; -1 when fewer than `min` are there.
int read_digits(std::string_view s, std::size_t& pos, int min, int max) {
  // Digits past `max` stay unread, so a three-digit month fails at the separator expected next.
  int value = 0;
  int count = 0;
  while (count < max && pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
    value = value * 10 + (s[pos] - '0');
    ++pos;
    ++count;
  }
  return count >= min ? value : -1;
}

bool expect(std::string_view s, std::size_t& pos, char c) {
  if (pos >= s.size() || s[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

std::int64_t parse_cell_stamp(std::string_view cell) {
  const std::string_view s = trim_cell(cell);
  std::size_t pos = 0;
  const int year = read_digits(s, pos, 4, 4);
  if (year < 0 || !expect(s, pos, '-')) return kNoStamp;
  const int month = read_digits(s, pos, 1, 2);
  if (month < 0 || !expect(s, pos, '-')) return kNoStamp;
  const int day = read_digits(s, pos, 1, 2);
  if (day < 0 || !expect(s, pos, ' ')) return kNoStamp;
  const int hour = read_digits(s, pos, 1, 2);
  if (hour < 0 || !expect(s, pos, ':')) return kNoStamp;
  const int minute = read_digits(s, pos, 1, 2);
  if (minute < 0 || !expect(s, pos, ':')) return kNoStamp;
  const int second = read_digits(s, pos, 1, 2);
  if (second < 0) return kNoStamp;
  std::int64_t nanos = 0;
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    int digits = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      if (digits < 9) {
        nanos = nanos * 10 + (s[pos] - '0');
        ++digits;
      }
      ++pos;
    }
    if (digits == 0) return kNoStamp;
    // Pads to nanoseconds: ".5" becomes 500000000.
    for (; digits < 9; ++digits) nanos *= 10;
  }
  if (pos != s.size()) return kNoStamp;
  if (hour > 23 || minute > 59 || second > 59) return kNoStamp;

  using namespace std::chrono;
  const year_month_day ymd{std::chrono::year{year},
                           std::chrono::month{static_cast<unsigned>(month)},
                           std::chrono::day{static_cast<unsigned>(day)}};
  // Rejects dates outside the calendar, such as month 13 or 30 February.
  if (!ymd.ok()) return kNoStamp;
  const std::int64_t days = sys_days{ymd}.time_since_epoch().count();
  const std::int64_t seconds = days * 86'400 + hour * 3'600 + minute * 60 + second;
  // Digits below a microsecond are cut off. Before 1970 the fraction still counts forward:
  // 1969-12-31 23:59:59.5 is -1000000 + 500000 = -500000.
  return seconds * 1'000'000 + nanos / 1'000;
}

}  // namespace vexo
