#pragma once
// The common cell, one bilinear NV12 read, with its frame resolved once per band rather than
// once per pixel, for runs of up to 64 cells of a row. Same arithmetic as
// sample_track_rgb_fast, which takes every position whose taps leave the frame, so both give
// the same colour.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "video360/samplers.h"
#include "video360/view_cache.h"
#include "video360/view_rays.h"

namespace vexo {

// The runs store a pixel as one 32-bit word, R in its lowest byte.
static_assert(std::endian::native == std::endian::little);

inline constexpr int kRunCells = 64;

// A run's taps, gathered with four loads a pixel, then turned into colours over plain arrays
// the compiler vectorises.
struct TapRun {
  std::uint16_t l0[kRunCells], l1[kRunCells];  // the luma pairs of the two rows, left low
  std::uint32_t c0[kRunCells], c1[kRunCells];  // the chroma pairs U V U V, first U low
  float a[kRunCells], b[kRunCells], ca[kRunCells], cb[kRunCells];
  std::uint32_t rgba[kRunCells];

  // A cell another reader colours: defined taps, so the arithmetic below reads no garbage.
  void skip(int k) {
    l0[k] = l1[k] = 0;
    c0[k] = c1[k] = 0;
    a[k] = b[k] = ca[k] = cb[k] = 0;
  }

  // rgba[0, n) from the taps. Out of line: inlined into the gathering loops, the compiler
  // no longer vectorises it.
  void colours(int n);

  static float byte_of(std::uint32_t word, int i) {
    return static_cast<float>(static_cast<std::int32_t>((word >> (8 * i)) & 0xff));
  }
  static float mix(float p00, float p10, float p01, float p11, float a, float b) {
    return (p00 + (p10 - p00) * a) * (1 - b) + (p01 + (p11 - p01) * a) * b;
  }
  // colour_byte, clamped after the rounding so that the loop vectorises: the same byte for
  // every finite c, and the taps and weights here keep c within a few units of 0 to 1.
  static std::uint32_t word_byte(float c) {
    const auto q = static_cast<std::int32_t>(c * 255.0f + 0.5f);
    return static_cast<std::uint32_t>(q < 0 ? 0 : (q > 255 ? 255 : q));
  }
};

class TrackReader {
 public:
  TrackReader(const Frames& frames, std::uint64_t track) {
    const kelo::video::Nv12Frame* f = track < frames.size() ? &frames[track]
                                      : frames.empty()      ? nullptr
                                                            : &frames[0];
    // Without pixels every bound stays 0, so no position passes and the sampler takes all.
    if (f == nullptr || f->width == 0 || f->height == 0 ||
        f->data.size() < kelo::video::nv12_frame_bytes(f->width, f->height))
      return;
    luma_ = f->data.data();
    stride_ = f->width;
    chroma_ = luma_ + stride_ * f->height;
    chroma_row_ = 2 * ((std::size_t{f->width} + 1) / 2);
    last_x_ = static_cast<float>(f->width) - 1;
    last_y_ = static_cast<float>(f->height) - 1;
    last_cx_ = static_cast<float>((std::int64_t{f->width} + 1) / 2) - 1;
    last_cy_ = static_cast<float>((std::int64_t{f->height} + 1) / 2) - 1;
  }

  // The taps of (x, y) into slot k of the run; false when they leave the frame.
  bool gather(float x, float y, TapRun& run, int k) const {
    const float t = x - 0.5f;
    const float s = y - 0.5f;
    const float cx = x * 0.5f - 0.5f;
    const float cy = y * 0.5f - 0.5f;
    // floor(t) >= 0 && floor(t) + 1 < width, and so on, said of the positions themselves:
    // NaN fails, and on what passes a truncation is the floor.
    if (!(t >= 0 && t < last_x_ && s >= 0 && s < last_y_ && cx >= 0 && cx < last_cx_ && cy >= 0 &&
          cy < last_cy_))
      return false;
    const auto i = static_cast<std::int32_t>(t);
    const auto j = static_cast<std::int32_t>(s);
    const auto ci = static_cast<std::int32_t>(cx);
    const auto cj = static_cast<std::int32_t>(cy);
    const std::uint8_t* l0 =
        luma_ + static_cast<std::size_t>(j) * stride_ + static_cast<std::size_t>(i);
    const std::uint8_t* l1 = l0 + stride_;
    const std::uint8_t* c0 =
        chroma_ + static_cast<std::size_t>(cj) * chroma_row_ + 2 * static_cast<std::size_t>(ci);
    const std::uint8_t* c1 = c0 + chroma_row_;
    std::uint16_t w16;
    std::memcpy(&w16, l0, 2);
    run.l0[k] = w16;
    std::memcpy(&w16, l1, 2);
    run.l1[k] = w16;
    std::uint32_t w32;
    std::memcpy(&w32, c0, 4);
    run.c0[k] = w32;
    std::memcpy(&w32, c1, 4);
    run.c1[k] = w32;
    run.a[k] = t - static_cast<float>(i);
    run.b[k] = s - static_cast<float>(j);
    run.ca[k] = cx - static_cast<float>(ci);
    run.cb[k] = cy - static_cast<float>(cj);
    return true;
  }

 private:
  const std::uint8_t* luma_ = nullptr;
  const std::uint8_t* chroma_ = nullptr;
  std::size_t stride_ = 0, chroma_row_ = 0;
  float last_x_ = 0, last_y_ = 0, last_cx_ = 0, last_cy_ = 0;
};

// The pixels of n (at most kRunCells) cells into px, RGBA each. Cells on tracks 0 and 1
// whose taps stay inside their frame take the batched read; each other cell goes to
// other(k, pixel), in column order, after the run is written.
template <class Other>
void render_cell_run(const TrackReader (&readers)[2], const RayCell* cells, int n, std::uint8_t* px,
                     TapRun& run, const Other& other) {
  std::uint64_t others = 0;
  for (int k = 0; k < n; ++k) {
    const RayCell& cell = cells[k];
    if (cell.code < 2 && readers[cell.code].gather(cell.x, cell.y, run, k)) continue;
    run.skip(k);
    others |= std::uint64_t{1} << k;
  }
  run.colours(n);
  std::memcpy(px, run.rgba, static_cast<std::size_t>(n) * 4);
  while (others != 0) {
    const int k = std::countr_zero(others);
    others &= others - 1;
    other(k, px + 4 * static_cast<std::size_t>(k));
  }
}

}  // namespace vexo
