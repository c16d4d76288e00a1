#pragma once
// The wire-format steps behind ProtoReader without building a text on every call: each step
// returns a fault code, and only a failing tile turns its code into words. The vector tile
// decoder runs on these directly, since it reads hundreds of thousands of varints a tile.

#include <cstdint>
#include <span>
#include <string>

#include "map_model/proto_reader.h"

namespace vexo::proto {

enum class Fault : std::uint8_t {
  kNone,
  kTruncatedVarint,
  kVarintTooLong,
  kInvalidLength,
  kTruncatedField,
  kOverflow,
  kUnknownWireType,
};

// The fault's text in the current language; `wire_type` fills the unknown-type message.
std::string fault_text(Fault fault, std::uint32_t wire_type);

[[gnu::always_inline]] inline Fault read_varint(ProtoReader& r, std::uint64_t& out) {
  const std::uint8_t* const p = r.data.data();
  const std::uint64_t n = r.data.size();
  std::uint64_t pos = r.pos;
  if (pos < n && p[pos] < 0x80) {
    out = p[pos];
    r.pos = pos + 1;
    return Fault::kNone;
  }
  std::uint64_t v = 0;
  for (unsigned k = 0; k < 9; ++k) {
    if (pos >= n) {
      r.pos = pos;
      return Fault::kTruncatedVarint;
    }
    const std::uint8_t b = p[pos++];
    v |= std::uint64_t{b & 0x7fu} << (7 * k);
    if (b < 0x80) {
      r.pos = pos;
      out = v;
      return Fault::kNone;
    }
  }
  if (pos >= n) {
    r.pos = pos;
    return Fault::kTruncatedVarint;
  }
  // The tenth byte has room for bit 63 only; its other payload bits fall off the top.
  const std::uint8_t b = p[pos++];
  r.pos = pos;
  if (b >= 0x80) return Fault::kVarintTooLong;
  out = v | (std::uint64_t{b & 1u} << 63);
  return Fault::kNone;
}

inline Fault read_length_delimited(ProtoReader& r, std::span<const std::uint8_t>& out) {
  std::uint64_t len = 0;
  if (const Fault f = read_varint(r, len); f != Fault::kNone) return f;
  if (len > UINT64_MAX - r.pos) return Fault::kInvalidLength;
  if (r.pos + len > r.data.size()) return Fault::kTruncatedField;
  out = r.data.subspan(static_cast<std::size_t>(r.pos), static_cast<std::size_t>(len));
  r.pos += len;
  return Fault::kNone;
}

inline Fault skip_fixed(ProtoReader& r, std::uint64_t size) {
  // The position never exceeds the data length before this step, so the sum cannot wrap.
  r.pos += size;
  return r.pos > r.data.size() ? Fault::kOverflow : Fault::kNone;
}

inline Fault skip_field(ProtoReader& r, std::uint32_t wire_type) {
  switch (wire_type) {
    case 0: {
      std::uint64_t ignored = 0;
      return read_varint(r, ignored);
    }
    case 1:
      return skip_fixed(r, 8);
    case 2: {
      std::span<const std::uint8_t> ignored;
      return read_length_delimited(r, ignored);
    }
    case 5:
      return skip_fixed(r, 4);
    default:
      return Fault::kUnknownWireType;
  }
}

}  // namespace vexo::proto
