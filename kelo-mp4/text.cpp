/*
 * Decodes UTF-8 strictly, replaces what is invalid, and trims white space by cutting a view. The
 * work rests on next_scalar, which needs a position inside the text and moves it on by at least
 * one byte, so the loops that call it come to an end.
 */
#include "kelo-mp4/text.h"

#include <cstdint>

namespace kelo::mp4 {

char32_t next_scalar(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  std::size_t need = 0;
  char32_t c = 0;
  // Some lead bytes narrow this range: E0 and F0 raise the lower bound to shut out overlong forms,
  // ED lowers the upper one to shut out surrogates, and F4 does so to stay within U+10FFFF.
  std::uint8_t lo = 0x80, hi = 0xBF;  // bounds of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    c = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    c = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    // Continuation bytes, C0, C1 and F5 to FF cannot start a character, so one byte is consumed.
    ++pos;
    return 0xFFFD;
  }
  std::size_t i = pos + 1;
  for (std::size_t k = 0; k < need; ++k, ++i) {
    const std::uint8_t lo_k = k == 0 ? lo : 0x80;
    const std::uint8_t hi_k = k == 0 ? hi : 0xBF;
    // The byte that does not fit is left for the next call: E2 82 41 gives one U+FFFD, then the
    // letter A.
    if (i >= text.size() || byte(i) < lo_k || byte(i) > hi_k) {
      pos = i;  // the maximal invalid subpart is consumed as one U+FFFD
      return 0xFFFD;
    }
    // Each byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    c = (c << 6) | (byte(i) & 0x3F);
  }
  pos = i;
  return c;
}

// Picks one to four bytes by the size of c and does not check that c is a valid scalar value.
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

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  // Only a first guess, as one invalid byte grows to the three bytes of U+FFFD.
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    // ASCII runs are copied whole; only other bytes go through the decoder.
    std::size_t run = pos;
    while (run < bytes.size() && static_cast<std::uint8_t>(bytes[run]) < 0x80) ++run;
    out.append(bytes.data() + pos, run - pos);
    pos = run;
    if (pos < bytes.size()) append_utf8(out, next_scalar(bytes, pos));
  }
  return out;
}

bool is_unicode_space(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

namespace {
bool ascii_space(std::uint8_t b) {
  return b == ' ' || (b >= 0x09 && b <= 0x0D);
}
}  // namespace

std::string_view trim_unicode(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto b = static_cast<std::uint8_t>(text[begin]);
    if (b < 0x80) {
      if (!ascii_space(b)) break;
      ++begin;
      continue;
    }
    std::size_t next = begin;
    if (!is_unicode_space(next_scalar(text, next))) break;
    begin = next;
  }
  // From the end backwards: a scalar value ends there only when decoding from its lead
  // byte consumes exactly up to the end.
  std::size_t end = text.size();
  while (end > begin) {
    const auto b = static_cast<std::uint8_t>(text[end - 1]);
    if (b < 0x80) {
      if (!ascii_space(b)) break;
      --end;
      continue;
    }
    // Steps back over at most three continuation bytes, the most a character can have.
    std::size_t lead = end - 1;
    while (lead > begin && end - lead < 4 && (static_cast<std::uint8_t>(text[lead]) & 0xC0) == 0x80)
      --lead;
    std::size_t next = lead;
    // The text is cut at end so that bytes already trimmed cannot take part in the decoding.
    const char32_t c = next_scalar(text.substr(0, end), next);
    if (next != end || !is_unicode_space(c)) break;
    end = lead;
  }
  return text.substr(begin, end - begin);
}

}  // namespace kelo::mp4
