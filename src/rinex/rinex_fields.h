#pragma once
// Fixed-column fields of RINEX text: lines as views into the file, byte slices that respect
// UTF-8 boundaries, and the strict integer and number forms the format writes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vexo::rinex {

// Lines split at LF, one trailing CR dropped; views into `text`, nothing copied.
std::vector<std::string_view> split_lines(std::string_view text);
// The line starting at `pos` (as split_lines cuts it); `pos` moves past its LF. Call while
// pos < text.size().
std::string_view next_line(std::string_view text, std::size_t& pos);

// Bytes [a, b) when the line holds them all and both ends fall on character boundaries,
// else empty.
std::string_view slice(std::string_view line, std::size_t a, std::size_t b);
// Bytes [a, min(b, size)), empty when `a` is past the end or off a character boundary.
std::string_view slice_upto(std::string_view line, std::size_t a, std::size_t b);

std::string_view trim(std::string_view s);
std::vector<std::string_view> words(std::string_view s);

// Trimmed field as an optionally signed decimal integer.
std::optional<std::int64_t> parse_integer(std::string_view field);
std::optional<std::uint64_t> parse_unsigned(std::string_view field);
std::optional<std::uint8_t> parse_u8(std::string_view field);
// Trimmed field as a decimal number: sign, fraction and exponent optional; no inf or nan.
std::optional<double> parse_number(std::string_view field);

// Proleptic Gregorian dates as the files' epochs write them; days counted from 1970-01-01.
bool valid_date(std::int64_t year, std::int64_t month, std::int64_t day);
std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day);

}  // namespace vexo::rinex
