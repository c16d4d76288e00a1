#pragma once
// Unicode services shared by every text rule of the program (search, trimming, number
// localisation, invalid-byte replacement). Character properties come from ICU.

#include <cstddef>
#include <string>
#include <string_view>

namespace vexo::unicode {

// Decodes one UTF-8 scalar value at `pos`, advancing `pos`. An invalid or truncated sequence
// yields U+FFFD and advances by the length of the maximal invalid subpart (one or more
// bytes), the same rule as the common "lossy" conversions.
char32_t decode_utf8(std::string_view text, std::size_t& pos);

// Appends the UTF-8 form of a scalar value.
void append_utf8(std::string& out, char32_t c);

// Whether the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8, each invalid sequence replaced by U+FFFD.
std::string to_utf8_lossy(std::string_view bytes);

// Latin-1 (ISO-8859-1) bytes to UTF-8.
std::string latin1_to_utf8(std::string_view bytes);

bool is_white_space(char32_t c);  // the White_Space property
bool is_alphabetic(char32_t c);   // the Alphabetic property
bool is_numeric(char32_t c);      // general category Nd, Nl or No
inline bool is_alphanumeric(char32_t c) { return is_alphabetic(c) || is_numeric(c); }

// Full Unicode lower-casing (locale-independent), e.g. "ÉTÉ" → "été", "İ" → "i̇".
std::string to_lower(std::string_view text);

// Removes leading and trailing White_Space characters.
std::string_view trim(std::string_view text);

// Number of Unicode scalar values.
std::size_t char_count(std::string_view text);

}  // namespace vexo::unicode
