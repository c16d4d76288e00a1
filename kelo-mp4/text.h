#pragma once
// The few Unicode rules the camera readers need, kept here so the readers stay free of the
// application: lossy UTF-8 decoding and White_Space trimming.

#include <string>
#include <string_view>

namespace kelo::mp4 {

// The bytes as UTF-8, each invalid sequence (maximal subpart) replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Decodes one scalar value at `pos` and advances; invalid input gives U+FFFD.
char32_t next_scalar(std::string_view text, std::size_t& pos);

void append_utf8(std::string& out, char32_t c);

// The Unicode White_Space property.
bool is_unicode_space(char32_t c);

// Removes leading and trailing White_Space characters of UTF-8 text.
std::string_view trim_unicode(std::string_view text);

}  // namespace kelo::mp4
