#include "kelo-video/nv12.h"

#include <algorithm>

namespace kelo::video {

// Both samplers run per output pixel of the 360 views and the seam stitcher: clamps compile
// to conditional moves, and nothing is allocated.

float nv12_luma_at(const Nv12Frame& frame, std::int64_t x, std::int64_t y) {
  const std::int64_t w = frame.width;
  const std::int64_t h = frame.height;
  const std::int64_t cx = std::clamp<std::int64_t>(x, 0, w - 1);
  const std::int64_t cy = std::clamp<std::int64_t>(y, 0, h - 1);
  return static_cast<float>(frame.data[static_cast<std::size_t>(cy * w + cx)]);
}

ChromaPair nv12_chroma_at(const Nv12Frame& frame, std::int64_t x, std::int64_t y) {
  // The grid is rounded up for odd sizes, so the last column and row of pairs that cover the
  // odd luma column or row stay reachable.
  const auto row_bytes = static_cast<std::int64_t>(nv12_chroma_row_bytes(frame.width));
  const std::int64_t cw = row_bytes / 2;
  const auto ch = static_cast<std::int64_t>(nv12_chroma_rows(frame.height));
  const std::int64_t cx = std::clamp<std::int64_t>(x, 0, cw - 1);
  const std::int64_t cy = std::clamp<std::int64_t>(y, 0, ch - 1);
  const auto at =
      static_cast<std::size_t>(std::int64_t{frame.width} * frame.height + cy * row_bytes + cx * 2);
  return {static_cast<float>(frame.data[at]), static_cast<float>(frame.data[at + 1])};
}

}  // namespace kelo::video
