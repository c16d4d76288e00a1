// The clamped samplers over frames whose every byte holds its own offset, sized exactly so
// that a read past the planes shows under the address sanitizer.

#include <gtest/gtest.h>

#include "kelo-video/nv12.h"

namespace kelo::video {
namespace {

Nv12Frame counting_frame(std::uint32_t w, std::uint32_t h) {
  Nv12Frame f;
  f.width = w;
  f.height = h;
  f.data = FrameBytes(nv12_frame_bytes(w, h));
  for (std::size_t i = 0; i < f.data.size(); ++i) f.data[i] = static_cast<std::uint8_t>(i);
  return f;
}

struct LumaCase {
  std::uint32_t w, h;
  std::int64_t x, y;
  float expected;  // the offset of the byte read
};

TEST(Nv12Luma, ClampsIntoThePicture) {
  const LumaCase cases[] = {
      {4, 2, -5, -5, 0},                                       // top-left
      {4, 2, 14, 2, 7},                                        // (width + 10, height): bottom-right
      {4, 2, 2, 1, 6},   {4, 2, 3, -1, 3},  {5, 3, 4, 2, 14},  // odd size: the last luma byte
      {5, 3, 10, 0, 4},  {5, 3, 0, 10, 10}, {1, 1, 7, -7, 0}, {4, 2, INT64_MIN, INT64_MAX, 4},
  };
  for (const LumaCase& c : cases) {
    const Nv12Frame f = counting_frame(c.w, c.h);
    EXPECT_EQ(nv12_luma_at(f, c.x, c.y), c.expected)
        << c.w << "x" << c.h << " at (" << c.x << ", " << c.y << ")";
  }
}

struct ChromaCase {
  std::uint32_t w, h;
  std::int64_t x, y;
  float u;  // the offset of the U byte; V follows it
};

TEST(Nv12Chroma, ClampsIntoTheHalfResolutionGrid) {
  const ChromaCase cases[] = {
      {4, 2, 1, 0, 10},  // luma is 8 bytes, the second pair follows
      {4, 2, 7, 7, 10},  // clamps to the same pair
      {4, 2, -3, 0, 8},
      {4, 4, 1, 1, 16 + 4 + 2},
      {4, 4, 5, 9, 16 + 4 + 2},
      // 5 x 3: 15 luma bytes, then 2 rows of 6 bytes; the grid is 3 x 2, so the pairs under
      // the odd last column and row are reachable
      {5, 3, 2, 1, 15 + 6 + 4},
      {5, 3, 9, 9, 15 + 6 + 4},
      {5, 3, -1, -1, 15},
      {5, 3, 2, 0, 15 + 4},
      {5, 3, 0, 1, 15 + 6},
      {3, 3, 1, 1, 9 + 4 + 2},
      {4, 2, INT64_MAX, INT64_MIN, 10},
  };
  for (const ChromaCase& c : cases) {
    const Nv12Frame f = counting_frame(c.w, c.h);
    const ChromaPair p = nv12_chroma_at(f, c.x, c.y);
    EXPECT_EQ(p.u, c.u) << c.w << "x" << c.h << " at (" << c.x << ", " << c.y << ")";
    EXPECT_EQ(p.v, c.u + 1) << c.w << "x" << c.h << " at (" << c.x << ", " << c.y << ")";
  }
}

TEST(Nv12Layout, OddSizesRoundTheChromaPlaneUp) {
  // As ffmpeg lays out raw NV12 of an odd size (a 321 x 241 picture is 116,886 bytes).
  EXPECT_EQ(nv12_frame_bytes(321, 241), 321u * 241 + 322u * 121);
  EXPECT_EQ(nv12_frame_bytes(5, 3), 27u);
  EXPECT_EQ(nv12_frame_bytes(320, 240), 320u * 240 * 3 / 2);
}

}  // namespace
}  // namespace kelo::video
