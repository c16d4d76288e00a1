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

// Where a track's taps may lie: a position passes when both luma and chroma taps stay
// inside the frame. All 0 for a track without pixels, which no position passes.
struct TapBounds {
  float last_x = 0, last_y = 0, last_cx = 0, last_cy = 0;
};

// A run of cells in three passes: their positions into tap indices and weights, over plain
// arrays the compiler vectorises; the taps, four loads a pixel; the colours, vectorised again.
struct TapRun {
  float x[kRunCells], y[kRunCells];
  std::int32_t track[kRunCells];  // the cell's code
  std::int32_t ok[kRunCells];     // non-zero: the taps lie inside the track's frame
  std::int32_t i[kRunCells], j[kRunCells], ci[kRunCells], cj[kRunCells];
  float a[kRunCells], b[kRunCells], ca[kRunCells], cb[kRunCells];
  std::uint16_t l0[kRunCells], l1[kRunCells];  // the luma pairs of the two rows, left low
  std::uint32_t c0[kRunCells], c1[kRunCells];  // the chroma pairs U V U V, first U low
  std::uint32_t rgba[kRunCells];

  // ok, indices and weights of x, y and track [0, n). Out of line, as colours.
  void positions(int n, const TapBounds (&bounds)[2]);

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
    if (f == nullptr || f->width == 0 || f->height == 0 ||
        f->data.size() < kelo::video::nv12_frame_bytes(f->width, f->height))
      return;
    luma_ = f->data.data();
    stride_ = f->width;
    chroma_ = luma_ + stride_ * f->height;
    chroma_row_ = 2 * ((std::size_t{f->width} + 1) / 2);
    bounds_.last_x = static_cast<float>(f->width) - 1;
    bounds_.last_y = static_cast<float>(f->height) - 1;
    bounds_.last_cx = static_cast<float>((std::int64_t{f->width} + 1) / 2) - 1;
    bounds_.last_cy = static_cast<float>((std::int64_t{f->height} + 1) / 2) - 1;
  }

  const TapBounds& bounds() const { return bounds_; }

  // The taps of slot k, whose position passed.
  void gather(TapRun& run, int k) const {
    const std::uint8_t* l0 =
        luma_ + static_cast<std::size_t>(run.j[k]) * stride_ + static_cast<std::size_t>(run.i[k]);
    const std::uint8_t* l1 = l0 + stride_;
    const std::uint8_t* c0 = chroma_ + static_cast<std::size_t>(run.cj[k]) * chroma_row_ +
                             2 * static_cast<std::size_t>(run.ci[k]);
    const std::uint8_t* c1 = c0 + chroma_row_;
    std::memcpy(&run.l0[k], l0, 2);
    std::memcpy(&run.l1[k], l1, 2);
    std::memcpy(&run.c0[k], c0, 4);
    std::memcpy(&run.c1[k], c1, 4);
  }

 private:
  const std::uint8_t* luma_ = nullptr;
  const std::uint8_t* chroma_ = nullptr;
  std::size_t stride_ = 0, chroma_row_ = 0;
  TapBounds bounds_;
};

// The pixels of n (at most kRunCells) cells into px, RGBA each. Cells on tracks 0 and 1
// whose taps stay inside their frame take the batched read; each other cell goes to
// other(k, pixel), in column order, after the run is written.
template <class Other>
void render_cell_run(const TrackReader (&readers)[2], const RayCell* cells, int n, std::uint8_t* px,
                     TapRun& run, const Other& other) {
  for (int k = 0; k < n; ++k) {
    run.x[k] = cells[k].x;
    run.y[k] = cells[k].y;
    run.track[k] = cells[k].code;
  }
  const TapBounds bounds[2] = {readers[0].bounds(), readers[1].bounds()};
  run.positions(n, bounds);
  std::uint64_t others = 0;
  for (int k = 0; k < n; ++k) {
    if (run.ok[k]) {
      readers[run.track[k]].gather(run, k);
      continue;
    }
    // Defined taps, so that the colour pass reads no garbage; other() overwrites the pixel.
    run.l0[k] = run.l1[k] = 0;
    run.c0[k] = run.c1[k] = 0;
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
