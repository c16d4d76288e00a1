#pragma once
// One decoded picture in NV12, the only picture format between the decoders and the screen:
// `height` rows of `width` luma bytes, then the chroma plane, rows of interleaved U,V pairs
// (U first), one pair per two luma columns and one row per two luma rows. Rows are packed
// with no stride padding. An odd size rounds the chroma plane up: rows of 2*ceil(width/2)
// bytes, ceil(height/2) rows, as ffmpeg's raw NV12 output lays them.

#include <cstddef>
#include <cstdint>

#include "kelo-video/frame_bytes.h"

namespace kelo::video {

struct Nv12Frame {
  FrameBytes data;     // luma plane, then chroma plane
  double time_s = 0;   // on the video's time line, as the decoder stamps it
  std::uint64_t index = 0;  // picture number since the decoder started
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Bytes of one chroma row and number of chroma rows of a picture of that size.
constexpr std::size_t nv12_chroma_row_bytes(std::uint32_t width) {
  return 2 * ((static_cast<std::size_t>(width) + 1) / 2);
}
constexpr std::size_t nv12_chroma_rows(std::uint32_t height) {
  return (static_cast<std::size_t>(height) + 1) / 2;
}
// Whole picture, both planes.
constexpr std::size_t nv12_frame_bytes(std::uint32_t width, std::uint32_t height) {
  return static_cast<std::size_t>(width) * height +
         nv12_chroma_row_bytes(width) * nv12_chroma_rows(height);
}

// The luma byte at (x, y) clamped into the picture (0 to 255). Needs width, height >= 1.
float nv12_luma_at(const Nv12Frame& frame, std::int64_t x, std::int64_t y);

struct ChromaPair {
  float u = 0;  // 0 to 255, not centred
  float v = 0;
};
// The chroma pair at (x, y) of the half-resolution grid, clamped. Needs width, height >= 2.
ChromaPair nv12_chroma_at(const Nv12Frame& frame, std::int64_t x, std::int64_t y);

}  // namespace kelo::video
