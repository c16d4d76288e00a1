/*
 * Turns bytes into Unicode scalar values and back, and builds the text rules on that pair. The
 * decoder moves a caller-held position forward, so trimming, counting and lossy repair are loops
 * over it, while validation uses the strict ICU macro instead. Lower-casing repairs its input
 * first and falls back to that repaired text when ICU reports a failure. Nothing here keeps state
 * between calls.
 */
#include "base/unicode.h"

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <memory>

namespace vexo::unicode {

// `pos` must be below `text.size()`: the macro reads the first byte before it looks at the length.
// At least one byte is consumed each time, which is what ends the callers' loops.
char32_t decode_utf8(std::string_view text, std::size_t& pos) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto n = static_cast<int32_t>(text.size());
  auto i = static_cast<int32_t>(pos);
  UChar32 c = 0;
  // U8_NEXT_OR_FFFD follows the "maximal subpart" rule of Unicode for invalid input.
  U8_NEXT_OR_FFFD(s, i, n, c);
  pos = static_cast<std::size_t>(i);
  return static_cast<char32_t>(c);
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool is_valid_utf8(std::string_view bytes) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto n = static_cast<int32_t>(bytes.size());
  int32_t i = 0;
  while (i < n) {
    if (s[i] < 0x80) {
      ++i;
      continue;
    }
    UChar32 c = 0;
    // Unlike the U+FFFD variant, this macro sets a negative value on error, so a genuine U+FFFD in
    // the text still counts as valid.
    U8_NEXT(s, i, n, c);
    if (c < 0) return false;
  }
  return true;
}

std::string to_utf8_lossy(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  // A lone bad byte grows to the three bytes of U+FFFD; the spare 8 cover four of those before the
  // string must reallocate.
  out.reserve(bytes.size() + 8);
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const auto b = static_cast<std::uint8_t>(bytes[pos]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++pos;
      continue;
    }
    append_utf8(out, decode_utf8(bytes, pos));
  }
  return out;
}

std::string latin1_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  // The unsigned cast keeps bytes from 0x80 up from being sign-extended: 0xE9 becomes U+00E9,
  // written as C3 A9.
  for (char ch : bytes) append_utf8(out, static_cast<std::uint8_t>(ch));
  return out;
}

bool is_white_space(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

bool is_alphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }

bool is_numeric(char32_t c) {
  const auto t = u_charType(static_cast<UChar32>(c));
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

std::string to_lower(std::string_view text) {
  bool ascii = true;
  for (char ch : text) {
    if (static_cast<std::uint8_t>(ch) >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) {
    std::string out(text);
    for (auto& ch : out) {
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return out;
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", 0, &status), &ucasemap_close);
  const std::string valid = to_utf8_lossy(text);
  // Lower-casing can lengthen text: "İ" takes two bytes, its lower case three.
  std::string out(valid.size() + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    // ICU does nothing when handed a failed status, so the overflow must be cleared before the
    // retry.
    status = U_ZERO_ERROR;
    const int32_t n = ucasemap_utf8ToLower(map.get(), out.data(), static_cast<int32_t>(out.size()), valid.data(),
                                           static_cast<int32_t>(valid.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      // On overflow `n` is the full length needed, so the second attempt fits.
      out.assign(static_cast<std::size_t>(n), '\0');
      continue;
    }
    if (U_FAILURE(status)) return valid;
    out.resize(static_cast<std::size_t>(n));
    return out;
  }
  return valid;
}

std::string_view trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    // Decoding a copy leaves `begin` on the first character that is kept.
    std::size_t next = begin;
    if (!is_white_space(decode_utf8(text, next))) break;
    begin = next;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last scalar value.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) --start;
    // For 61 C2 A0, `start` backs up from A0 to C2, U+00A0 is decoded as white space, and `end`
    // becomes 1.
    std::size_t probe = start;
    if (!is_white_space(decode_utf8(text, probe))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

// Each invalid subpart counts as one, matching the U+FFFD it would become.
std::size_t char_count(std::string_view text) {
  std::size_t n = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    decode_utf8(text, pos);
    ++n;
  }
  return n;
}

}  // namespace vexo::unicode
