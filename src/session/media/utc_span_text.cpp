/*
 * Turns a pair of UTC second counts into display text. Each end is cut to whole seconds, split
 * into a calendar date and a second of the day, then formatted. An end outside the calendar's
 * years leaves its side of the arrow blank.
 */
#include "session/media/utc_span_text.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>

#include "i18n/i18n.h"

namespace vexo {

namespace {

using namespace std::chrono;

// Whole seconds toward zero, NaN as 0, held inside the 64-bit range.
std::int64_t whole_seconds(double t) {
  // NaN fails both comparisons below, and casting it to an integer would be undefined.
  if (std::isnan(t)) return 0;
  if (t <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  // This is 2^63, one above the largest 64-bit integer, hence `>=`.
  if (t >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(t);
}

struct Civil {
  year_month_day date;
  std::int64_t second_of_day = 0;
};

// None outside the years the calendar types hold.
std::optional<Civil> civil_utc(std::int64_t s) {
  constexpr std::int64_t first_day = sys_days{year::min() / January / 1}.time_since_epoch().count();
  constexpr std::int64_t last_day =
      sys_days{year::max() / December / 31}.time_since_epoch().count();
  std::int64_t day = s / 86400;
  std::int64_t rest = s % 86400;
  // Division truncates toward zero, so times before 1970 need a step back: -1 gives day 0, rest
  // -1, then day -1, rest 86399, which is 23:59:59 on 31/12/1969.
  if (rest < 0) {
    rest += 86400;
    --day;
  }
  // Checked before the conversion, as year_month_day cannot represent days beyond these bounds.
  if (day < first_day || day > last_day) return std::nullopt;
  return Civil{year_month_day{sys_days{days{day}}}, rest};
}

std::string time_of_day(std::int64_t s) {
  return fmt::format("{:02}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
}

}  // namespace

std::string utc_time_text(const std::optional<UtcSpan>& span) {
  if (!span) return translate("(pas d'horloge UTC)", "(no UTC clock)");
  std::string start, end;
  if (const auto c = civil_utc(whole_seconds(span->first))) {
    start = fmt::format("{:02}/{:02}/{:04} {}", static_cast<unsigned>(c->date.day()),
                        static_cast<unsigned>(c->date.month()), static_cast<int>(c->date.year()),
                        time_of_day(c->second_of_day));
  }
  if (const auto c = civil_utc(whole_seconds(span->second))) end = time_of_day(c->second_of_day);
  return fmt::format("{} → {} UTC", start, end);
}

}  // namespace vexo
