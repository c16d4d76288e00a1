#pragma once
// The session start time as the window's two fields write it: a UTC date "YYYY-MM-DD" and a
// time of day "HH:MM:SS" (or "HH:MM"), and back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexo {

// UTC seconds since 1970 of the typed date and time, minus the offset of the typed clock
// from UTC; none when either field does not read. Each field must be read whole.
std::optional<double> rtk_start_time(std::string_view date, std::string_view time,
                                     double utc_offset_h);

// "%Y-%m-%d" and "%H:%M:%S" of whole UTC seconds since 1970.
std::string utc_date_text(std::int64_t seconds);
std::string utc_time_text(std::int64_t seconds);

}  // namespace vexo
