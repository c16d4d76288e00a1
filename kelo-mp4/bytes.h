/*
 * Builds integers and four-byte codes one byte at a time, so neither the host's byte order nor
 * alignment matters; the pointer reads check no length, so callers must have tested it.
 */
#pragma once
// Big-endian reads over byte ranges and the FourCC type shared by the camera readers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kelo::mp4 {

using Bytes = std::span<const std::uint8_t>;
using FourCC = std::array<std::uint8_t, 4>;

constexpr FourCC fourcc(const char (&s)[5]) {
  return {static_cast<std::uint8_t>(s[0]), static_cast<std::uint8_t>(s[1]),
          static_cast<std::uint8_t>(s[2]), static_cast<std::uint8_t>(s[3])};
}

inline FourCC read_fourcc(const std::uint8_t* p) {
  return {p[0], p[1], p[2], p[3]};
}
inline std::uint16_t be16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
// Each byte is widened first, because 0x80 or more shifted by 24 would overflow int.
inline std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}
inline std::uint64_t be64(const std::uint8_t* p) {
  return (std::uint64_t{be32(p)} << 32) | be32(p + 4);
}

}  // namespace kelo::mp4
