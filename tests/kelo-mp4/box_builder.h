/*
 * Composes big-endian byte buffers from the inside out: the put helpers append to a buffer, box
 * and full wrap a finished payload, and cat joins siblings into the payload of the next box up.
 * The size goes in front of the payload, so children must be complete before their parent is
 * built. trak nests these calls into a whole track, and write_temp puts the bytes on disk for a
 * reader that opens files.
 */
#pragma once
// Builds MP4 boxes in memory for the reader's tests.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "testing/temp_dir.h"

namespace kelo::mp4::test {

using Buf = std::vector<std::uint8_t>;

inline void put32(Buf& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}
inline void put16(Buf& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}
inline void put64(Buf& b, std::uint64_t v) {
  put32(b, static_cast<std::uint32_t>(v >> 32));
  put32(b, static_cast<std::uint32_t>(v));
}
inline void put(Buf& b, std::string_view s) {
  b.insert(b.end(), s.begin(), s.end());
}
inline void put(Buf& b, const Buf& more) {
  b.insert(b.end(), more.begin(), more.end());
}

inline Buf box(std::string_view type, const Buf& payload) {
  Buf b;
  // The size counts the eight header bytes too, so an empty payload gives 8.
  put32(b, static_cast<std::uint32_t>(payload.size() + 8));
  put(b, type.substr(0, 4));
  put(b, payload);
  return b;
}

inline Buf cat(std::initializer_list<Buf> parts) {
  Buf b;
  for (const Buf& p : parts) put(b, p);
  return b;
}

// A full box: version and flags, then 32-bit words.
inline Buf full(std::string_view type, std::initializer_list<std::uint32_t> words,
                std::uint8_t version = 0) {
  Buf p{version, 0, 0, 0};
  for (std::uint32_t w : words) put32(p, w);
  return box(type, p);
}

inline std::filesystem::path write_temp(const std::string& name, const Buf& bytes) {
  const auto path = vexo::process_temp_dir() / ("kelo_mp4_" + name);
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the path is handed out.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path;
}

// A minimal movie: mvhd (version 0, time scale 1000) and the given tracks.
inline Buf mvhd_v0(std::uint32_t creation, std::uint32_t timescale, std::uint32_t duration) {
  return full("mvhd", {creation, 0, timescale, duration});
}

// A track with the given handler, one stsd entry and the sample tables.
inline Buf trak(std::uint32_t id, std::string_view handler, std::uint32_t timescale,
                const Buf& stbl_children, const Buf& extra = {}) {
  Buf hdlr_payload{0, 0, 0, 0};
  put32(hdlr_payload, 0);
  put(hdlr_payload, handler);
  for (int i = 0; i < 12; ++i) hdlr_payload.push_back(0);
  // The explicit length keeps the zero byte that ends the name.
  put(hdlr_payload, std::string_view("Handler\0", 8));
  const Buf mdia = cat({full("mdhd", {0, 0, timescale, 1000}), box("hdlr", hdlr_payload),
                        box("minf", box("stbl", stbl_children))});
  return box("trak", cat({full("tkhd", {0, 0, id, 0}), extra, box("mdia", mdia)}));
}

}  // namespace kelo::mp4::test
