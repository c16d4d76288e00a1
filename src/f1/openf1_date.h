#pragma once
// The service's time stamps: RFC 3339 date-times ("2025-03-23T06:09:12.528000+00:00").

#include <cstdint>
#include <optional>
#include <string_view>

namespace vexo {

// Microseconds since 1970-01-01 00:00:00 UTC of a date, "T", "t" or a space, a time with
// optional fractional seconds (digits beyond the microsecond dropped), then "Z", "z" or a
// numeric offset "+hh:mm" / "-hh:mm". None for any other text or an impossible date.
std::optional<std::int64_t> parse_rfc3339_micros(std::string_view text);

// The same in seconds (microseconds / 1e6 as a 64-bit float).
std::optional<double> parse_rfc3339_seconds(std::string_view text);

}  // namespace vexo
