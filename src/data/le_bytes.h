#pragma once
// Fixed-width integers and floats read from byte buffers. The callers check the bounds; the
// `_or0` forms are for layouts where a field past the end of a damaged file reads as zero.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace vexo::bytes {

template <class T>
inline T load_le(const std::uint8_t* p) {
  static_assert(std::endian::native == std::endian::little);
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline std::uint16_t u16le(std::span<const std::uint8_t> b, std::size_t off) {
  return load_le<std::uint16_t>(b.data() + off);
}
inline std::uint32_t u32le(std::span<const std::uint8_t> b, std::size_t off) {
  return load_le<std::uint32_t>(b.data() + off);
}
inline std::uint64_t u64le(std::span<const std::uint8_t> b, std::size_t off) {
  return load_le<std::uint64_t>(b.data() + off);
}
inline std::int16_t i16le(std::span<const std::uint8_t> b, std::size_t off) {
  return load_le<std::int16_t>(b.data() + off);
}

inline std::uint16_t u16be(std::span<const std::uint8_t> b, std::size_t off) {
  return static_cast<std::uint16_t>((b[off] << 8) | b[off + 1]);
}
inline std::uint32_t u32be(std::span<const std::uint8_t> b, std::size_t off) {
  return (std::uint32_t{b[off]} << 24) | (std::uint32_t{b[off + 1]} << 16) |
         (std::uint32_t{b[off + 2]} << 8) | std::uint32_t{b[off + 3]};
}

// Whether `len` bytes at `off` lie inside the buffer, without overflow.
inline bool fits(std::span<const std::uint8_t> b, std::uint64_t off, std::uint64_t len) {
  return off <= b.size() && len <= b.size() - off;
}

inline std::uint32_t u32le_or0(std::span<const std::uint8_t> b, std::uint64_t off) {
  return fits(b, off, 4) ? u32le(b, off) : 0;
}
inline std::uint64_t u64le_or0(std::span<const std::uint8_t> b, std::uint64_t off) {
  return fits(b, off, 8) ? u64le(b, off) : 0;
}

}  // namespace vexo::bytes
