/*
 * Converts between day counts and calendar dates with integer arithmetic alone, on years that
 * start in March.
 */
#include "rtk/utc_days.h"

namespace vexo::rtk {

// The civil-days algorithm, in eras of 400 years so that negative years need no branch.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // January and February belong to the year before, which puts the leap day last: 2000-02-29 is
  // day 365, counted from 0, of year 1999.
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

UtcDate utc_date_of_day(std::int64_t days) {
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Taking out the leap days passed so far makes each year 365 days long for the division.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  UtcDate out;
  out.day = doy - (153 * mp + 2) / 5 + 1;
  out.month = mp < 10 ? mp + 3 : mp - 9;
  out.year = static_cast<std::int64_t>(yoe) + era * 400 + (out.month <= 2 ? 1 : 0);
  out.day_of_year = static_cast<unsigned>(days - days_from_civil(out.year, 1, 1)) + 1;
  return out;
}

}  // namespace vexo::rtk
