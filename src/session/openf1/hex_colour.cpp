/*
 * Reads a six-digit colour text into an opaque colour, with one grey as the answer to everything
 * malformed.
 */
#include "session/openf1/hex_colour.h"

#include <cstdint>

#include "base/unicode.h"

namespace vexo {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

fw::Color parse_hex_colour(std::string_view text) {
  constexpr fw::Color grey = fw::opaque(0xA0, 0xA0, 0xA0);
  std::string_view digits = unicode::trim(text);
  while (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
  // Checked after the trimming, so exactly six digits reach the loop and v stays within 24 bits.
  if (digits.size() != 6) return grey;
  std::uint32_t v = 0;
  for (char c : digits) {
    const int d = hex_digit(c);
    if (d < 0) return grey;
    v = v << 4 | static_cast<std::uint32_t>(d);
  }
  // Each cast keeps the low byte: 0x3671C6 gives 0x36, then 0x71 out of 0x3671, then 0xC6.
  return fw::opaque(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                    static_cast<std::uint8_t>(v));
}

}  // namespace vexo
