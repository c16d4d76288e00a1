/*
 * Builds NV12 frames whose luma and chroma are sine waves of position and seed, so equal arguments
 * give equal frames. A list of tracks is made from single frames with seeds 1, 4, 7 and so on, so
 * that tracks differ and a sample from the wrong one can be noticed.
 */
#pragma once
// Textured NV12 frames with no flat area, so that a sampling mistake shows in the colours.

#include <cmath>
#include <cstdint>

#include "kelo-video/nv12.h"
#include "video360/samplers.h"

namespace vexo::testing360 {

inline kelo::video::Nv12Frame textured_frame(std::uint32_t w, std::uint32_t h, int seed) {
  kelo::video::Nv12Frame f;
  f.width = w;
  f.height = h;
  f.data = kelo::video::FrameBytes(kelo::video::nv12_frame_bytes(w, h));
  // For v from -1 to 1 the byte stays within 28 to 228 and can't wrap; the chroma factor of 0.6
  // narrows that to 68 to 188.
  const auto wave = [](double v) { return static_cast<std::uint8_t>(std::lround(128 + 100 * v)); };
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      f.data[std::size_t{y} * w + x] =
          wave(std::sin(x * 0.11 + seed) * std::cos(y * 0.07 - seed * 0.5));
  const std::size_t row = kelo::video::nv12_chroma_row_bytes(w);
  for (std::uint32_t y = 0; y < kelo::video::nv12_chroma_rows(h); ++y)
    for (std::uint32_t x = 0; x < row / 2; ++x) {
      const std::size_t at = std::size_t{w} * h + y * row + 2 * x;
      f.data[at] = wave(0.6 * std::sin(x * 0.05 + y * 0.09 + seed));
      f.data[at + 1] = wave(0.6 * std::cos(x * 0.08 - y * 0.04 + seed));
    }
  return f;
}

inline Frames textured_frames(std::uint32_t w, std::uint32_t h, int tracks) {
  Frames frames;
  for (int t = 0; t < tracks; ++t) frames.push_back(textured_frame(w, h, 3 * t + 1));
  return frames;
}

}  // namespace vexo::testing360
