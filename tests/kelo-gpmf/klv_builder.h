/*
 * Assembles big-endian GPMF bytes for tests, from the inside out. The number helpers make
 * payloads, klv puts the eight-byte header before a payload and pads the result, and nest wraps
 * finished records in a parent. Nothing checks that sizes agree, so a test can also build
 * malformed records.
 */
#pragma once
// Builds GPMF KLV records in memory for the tests.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace kelo::gpmf::test {

using Buf = std::vector<std::uint8_t>;

// A record with its padding; `payload` is struct size × repeat bytes.
inline Buf klv(std::string_view key, char type, std::uint8_t struct_size, std::uint16_t repeat,
               const Buf& payload) {
  // The key needs at least four characters; later ones are dropped.
  Buf b(key.begin(), key.begin() + 4);
  b.push_back(static_cast<std::uint8_t>(type));
  b.push_back(struct_size);
  b.push_back(static_cast<std::uint8_t>(repeat >> 8));
  b.push_back(static_cast<std::uint8_t>(repeat));
  b.insert(b.end(), payload.begin(), payload.end());
  while (b.size() % 4 != 0) b.push_back(0);
  return b;
}

// Children must be whole padded records, since the count is in units of four bytes: a 12-byte
// child gives a repeat of 3.
inline Buf nest(std::string_view key, std::initializer_list<Buf> children) {
  Buf payload;
  for (const Buf& c : children) payload.insert(payload.end(), c.begin(), c.end());
  // A nested record counts its payload as 4-byte elements.
  return klv(key, 0, 4, static_cast<std::uint16_t>(payload.size() / 4), payload);
}

// The length goes in the one-byte struct size, so a text can have at most 255 bytes.
inline Buf text(std::string_view key, std::string_view s) {
  return klv(key, 'c', static_cast<std::uint8_t>(s.size()), 1, Buf(s.begin(), s.end()));
}

inline Buf be16s(std::initializer_list<int> values) {
  Buf b;
  for (int v : values) {
    b.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
  }
  return b;
}

// Taking 64-bit values lets one list hold signed and unsigned numbers: -5 is written as FF FF FF
// FB.
inline Buf be32s(std::initializer_list<std::int64_t> values) {
  Buf b;
  for (std::int64_t v : values) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(u >> s));
  }
  return b;
}

inline Buf cat(std::initializer_list<Buf> parts) {
  Buf b;
  for (const Buf& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

}  // namespace kelo::gpmf::test
