#include "recorder/rgb_to_i420.h"

#include <algorithm>

namespace vexo {

void I420Picture::resize(std::size_t w, std::size_t h) {
  width = w;
  height = h;
  data.resize(w * h + 2 * chroma_size());
}

namespace {

// The pixels are taken a block at a time into separate float arrays, so that the arithmetic
// below runs on whole vectors rather than on the interleaved bytes.
constexpr std::size_t kBlock = 32;

inline std::uint8_t to_byte(float x) {
  return static_cast<std::uint8_t>(static_cast<int>(std::clamp(x, 0.0f, 255.0f)));
}

void luma_block(const std::uint8_t* __restrict rgb, std::size_t n, std::uint8_t* __restrict y) {
  float r[kBlock], g[kBlock], b[kBlock];
  for (std::size_t i = 0; i < n; ++i) {
    r[i] = rgb[3 * i];
    g[i] = rgb[3 * i + 1];
    b[i] = rgb[3 * i + 2];
  }
  for (std::size_t i = 0; i < n; ++i) {
    y[i] = to_byte(0.2578125f * r[i] + 0.50390625f * g[i] + 0.09765625f * b[i] + 16.0f);
  }
}

// `n` chroma samples from 2n pixels of two rows.
void chroma_block(const std::uint8_t* __restrict top, const std::uint8_t* __restrict bottom,
                  std::size_t n, std::uint8_t* __restrict u, std::uint8_t* __restrict v) {
  float r[kBlock / 2], g[kBlock / 2], b[kBlock / 2];
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t k = 6 * i;
    r[i] = static_cast<float>(top[k] + top[k + 3] + bottom[k] + bottom[k + 3]) * 0.25f;
    g[i] = static_cast<float>(top[k + 1] + top[k + 4] + bottom[k + 1] + bottom[k + 4]) * 0.25f;
    b[i] = static_cast<float>(top[k + 2] + top[k + 5] + bottom[k + 2] + bottom[k + 5]) * 0.25f;
  }
  for (std::size_t i = 0; i < n; ++i) {
    u[i] = to_byte(-0.1484375f * r[i] - 0.2890625f * g[i] + 0.4375f * b[i] + 128.0f);
    v[i] = to_byte(0.4375f * r[i] - 0.3671875f * g[i] - 0.0703125f * b[i] + 128.0f);
  }
}

}  // namespace

void rgb_to_i420(std::span<const std::uint8_t> rgb, std::size_t width, std::size_t height,
                 std::span<std::uint8_t> y, std::span<std::uint8_t> u, std::span<std::uint8_t> v) {
  const std::size_t cw = width / 2;
  for (std::size_t row = 0; row + 1 < height; row += 2) {
    const std::uint8_t* top = rgb.data() + row * width * 3;
    const std::uint8_t* bottom = top + width * 3;
    std::uint8_t* y_top = y.data() + row * width;
    std::uint8_t* y_bottom = y_top + width;
    std::uint8_t* u_row = u.data() + (row / 2) * cw;
    std::uint8_t* v_row = v.data() + (row / 2) * cw;
    for (std::size_t x = 0; x < width; x += kBlock) {
      const std::size_t n = std::min(kBlock, width - x);
      luma_block(top + 3 * x, n, y_top + x);
      luma_block(bottom + 3 * x, n, y_bottom + x);
      chroma_block(top + 3 * x, bottom + 3 * x, n / 2, u_row + x / 2, v_row + x / 2);
    }
  }
}

}  // namespace vexo
