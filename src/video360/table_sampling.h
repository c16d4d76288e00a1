#pragma once
// The table's common cell, one bilinear NV12 read, with its frame resolved once per band
// rather than once per pixel. Same arithmetic as sample_track_rgb_fast, which takes every
// position whose taps leave the frame, so both give the same colour.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "video360/samplers.h"
#include "video360/view_rays.h"

namespace vexo {

// Pixels whose taps lie inside their frame, gathered a chunk at a time so that the
// arithmetic runs over plain arrays the compiler can vectorise.
struct TapBatch {
  static constexpr int kSize = 256;
  std::uint8_t taps[12][kSize];  // luma 00 10 01 11, then U and V of the four chroma taps
  float a[kSize], b[kSize], ca[kSize], cb[kSize];
  std::uint8_t* dest[kSize];
  int count = 0;

  bool full() const { return count == kSize; }

  void flush() {
    std::uint8_t bytes[3][kSize];
    constexpr float kInv255 = 0.003921569f;
    for (int k = 0; k < count; ++k) {
      const float luma = mix(taps[0][k], taps[1][k], taps[2][k], taps[3][k], a[k], b[k]);
      const float u = mix(taps[4][k], taps[6][k], taps[8][k], taps[10][k], ca[k], cb[k]) - 128;
      const float v = mix(taps[5][k], taps[7][k], taps[9][k], taps[11][k], ca[k], cb[k]) - 128;
      bytes[0][k] = colour_byte((luma + 1.5748f * v) * kInv255);
      bytes[1][k] = colour_byte((luma - 0.1873f * u - 0.4681f * v) * kInv255);
      bytes[2][k] = colour_byte((luma + 1.8556f * u) * kInv255);
    }
    for (int k = 0; k < count; ++k) {
      dest[k][0] = bytes[0][k];
      dest[k][1] = bytes[1][k];
      dest[k][2] = bytes[2][k];
      dest[k][3] = 255;
    }
    count = 0;
  }

  static float mix(float p00, float p10, float p01, float p11, float a, float b) {
    return (p00 + (p10 - p00) * a) * (1 - b) + (p01 + (p11 - p01) * a) * b;
  }
};

class TrackReader {
 public:
  TrackReader(const Frames& frames, std::uint64_t track) : frames_(frames), track_(track) {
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
    w_ = static_cast<float>(f->width);
    h_ = static_cast<float>(f->height);
    cw_ = static_cast<float>((std::int64_t{f->width} + 1) / 2);
    ch_ = static_cast<float>((std::int64_t{f->height} + 1) / 2);
  }

  // The pixel's colour into `px`, now or at the batch's next flush (which the caller runs
  // before reading the picture).
  void put(std::uint8_t* px, float x, float y, TapBatch& batch) const {
    const float fi = std::floor(x - 0.5f);
    const float fj = std::floor(y - 0.5f);
    const float cx = x * 0.5f - 0.5f;
    const float cy = y * 0.5f - 0.5f;
    const float fci = std::floor(cx);
    const float fcj = std::floor(cy);
    if (luma_ == nullptr || !(fi >= 0 && fj >= 0 && fi + 1 < w_ && fj + 1 < h_ && fci >= 0 &&
                              fcj >= 0 && fci + 1 < cw_ && fcj + 1 < ch_)) {
      put_rgb(px, sample_track_rgb_fast(frames_, track_, x, y));
      return;
    }
    const std::uint8_t* l0 =
        luma_ + static_cast<std::size_t>(fj) * stride_ + static_cast<std::size_t>(fi);
    const std::uint8_t* l1 = l0 + stride_;
    const std::uint8_t* c0 =
        chroma_ + static_cast<std::size_t>(fcj) * chroma_row_ + 2 * static_cast<std::size_t>(fci);
    const std::uint8_t* c1 = c0 + chroma_row_;
    const int k = batch.count++;
    batch.taps[0][k] = l0[0];
    batch.taps[1][k] = l0[1];
    batch.taps[2][k] = l1[0];
    batch.taps[3][k] = l1[1];
    for (int i = 0; i < 4; ++i) {
      batch.taps[4 + i][k] = c0[i];
      batch.taps[8 + i][k] = c1[i];
    }
    batch.a[k] = x - 0.5f - fi;
    batch.b[k] = y - 0.5f - fj;
    batch.ca[k] = cx - fci;
    batch.cb[k] = cy - fcj;
    batch.dest[k] = px;
    if (batch.full()) batch.flush();
  }

 private:
  const Frames& frames_;
  std::uint64_t track_;
  const std::uint8_t* luma_ = nullptr;
  const std::uint8_t* chroma_ = nullptr;
  std::size_t stride_ = 0, chroma_row_ = 0;
  float w_ = 0, h_ = 0, cw_ = 0, ch_ = 0;
};

}  // namespace vexo
