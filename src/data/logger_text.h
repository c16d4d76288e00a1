#pragma once
// Texts and number rules shared by the readers of other loggers' files.

#include <cstdint>
#include <string>
#include <string_view>

namespace vexo {

// "Ouverture impossible : reason" / "Cannot open file: reason", in the current language.
std::string cannot_open_error(std::string_view reason);

// Rounds to the nearest integer, halves away from zero (std::round's rule), as a double.
double round_half_away(double v);

// A double brought into an integer type's range first, so the conversion is always defined;
// NaN gives 0 and the fraction is dropped.
std::uint32_t clamp_to_u32(double v);
std::uint64_t clamp_to_u64(double v);
std::int32_t clamp_to_i32(double v);

// Seconds since 1970-01-01 00:00:00 UTC of a proleptic Gregorian date and time; the fields
// must already be valid.
std::int64_t utc_seconds(int year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                         unsigned second);
bool is_valid_date(int year, unsigned month, unsigned day);

// The file-name part of a path text after its last '/' or '\'.
std::string_view file_name_of(std::string_view path);

}  // namespace vexo
