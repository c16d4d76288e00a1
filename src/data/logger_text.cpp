/*
 * Small helpers for the logger readers: an error text, double-to-integer conversion, date
 * arithmetic and path splitting. The conversion to seconds does no checking of its own, so a
 * caller has to pass the date through is_valid_date first.
 */
#include "data/logger_text.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "i18n/i18n.h"

namespace vexo {

std::string cannot_open_error(std::string_view reason) {
  return fmt::format(fmt::runtime(translate("Ouverture impossible : {}", "Cannot open file: {}")), reason);
}

double round_half_away(double v) { return std::round(v); }

namespace {
template <class T>
T clamp_to(double v) {
  if (std::isnan(v)) return 0;
  constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
  // The largest value is not exactly representable for 64 bits: compare with 2^N instead.
  constexpr double hi_excl = static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
  // Casting an out-of-range double to an integer is undefined behaviour, so both ends are settled
  // before the cast; -0.5 for an unsigned type gives 0 here.
  if (v <= lo) return std::numeric_limits<T>::min();
  if (v >= hi_excl) return std::numeric_limits<T>::max();
  return static_cast<T>(v);
}
}  // namespace

std::uint32_t clamp_to_u32(double v) { return clamp_to<std::uint32_t>(v); }
std::uint64_t clamp_to_u64(double v) { return clamp_to<std::uint64_t>(v); }
std::int32_t clamp_to_i32(double v) { return clamp_to<std::int32_t>(v); }

bool is_valid_date(int year, unsigned month, unsigned day) {
  if (month < 1 || month > 12 || day < 1) return false;
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const unsigned last = month == 2 && leap ? 29 : kDays[month - 1];
  return day <= last;
}

std::int64_t utc_seconds(int year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                         unsigned second) {
  // Days from civil (H. Hinnant's algorithm).
  const int y = year - (month <= 2 ? 1 : 0);
  // Integer division truncates toward zero, so negative years are shifted first: year -1 lands in
  // era -1 with yoe 399.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Counts days from 1 March, which puts the leap day last. For 1970-01-01, y is 1969, era 4, yoe
  // 369, doy 306 and doe 135080, which makes days 0.
  const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t days = std::int64_t{era} * 146097 + std::int64_t{doe} - 719468;
  return days * 86400 + std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
}

std::string_view file_name_of(std::string_view path) {
  const auto cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace vexo
