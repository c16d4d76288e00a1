#pragma once
// UTC calendar dates of whole days counted from 1970-01-01 (proleptic Gregorian, no leap
// seconds), for the archives' year and day-of-year names and the decimal years of station
// coordinates.

#include <cstdint>

namespace vexo::rtk {

struct UtcDate {
  std::int64_t year = 1970;
  unsigned month = 1;        // 1 to 12
  unsigned day = 1;          // 1 to 31
  unsigned day_of_year = 1;  // 1 to 366
};

std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day);
UtcDate utc_date_of_day(std::int64_t days_since_1970);

}  // namespace vexo::rtk
