#include "recorder/rgb_to_i420.h"

#include <algorithm>
#include <optional>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VEXO_RGB_AVX2 1
#endif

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

[[gnu::always_inline]] inline std::uint8_t to_byte(float x) {
  return static_cast<std::uint8_t>(static_cast<int>(std::clamp(x, 0.0f, 255.0f)));
}

[[gnu::always_inline]] inline void luma_block(const std::uint8_t* __restrict rgb, std::size_t n,
                                              std::uint8_t* __restrict y) {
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
[[gnu::always_inline]] inline void chroma_block(const std::uint8_t* __restrict top,
                                                const std::uint8_t* __restrict bottom,
                                                std::size_t n, std::uint8_t* __restrict u,
                                                std::uint8_t* __restrict v) {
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

// Pixels [x, end) of two rows, through the blocks above.
void convert_span(const std::uint8_t* top, const std::uint8_t* bottom, std::size_t x,
                  std::size_t end, std::uint8_t* y_top, std::uint8_t* y_bottom, std::uint8_t* u_row,
                  std::uint8_t* v_row) {
  // Whole blocks with a size known to the compiler, then the rest of the row.
  for (; x + kBlock <= end; x += kBlock) {
    luma_block(top + 3 * x, kBlock, y_top + x);
    luma_block(bottom + 3 * x, kBlock, y_bottom + x);
    chroma_block(top + 3 * x, bottom + 3 * x, kBlock / 2, u_row + x / 2, v_row + x / 2);
  }
  for (; x < end; x += kBlock) {
    const std::size_t n = std::min(kBlock, end - x);
    luma_block(top + 3 * x, n, y_top + x);
    luma_block(bottom + 3 * x, n, y_bottom + x);
    chroma_block(top + 3 * x, bottom + 3 * x, n / 2, u_row + x / 2, v_row + x / 2);
  }
}

#ifdef VEXO_RGB_AVX2
// 16 pixels of two rows at a time: the interleaved bytes are sorted into red, green and blue
// by byte shuffles, then the formulas run in 16- and 32-bit integers (below).
struct Deinterleave {
  __m128i mask[3][3];  // [channel][16-byte part of the 48 bytes]
};

Deinterleave make_deinterleave() {
  Deinterleave d{};
  for (int ch = 0; ch < 3; ++ch) {
    for (int part = 0; part < 3; ++part) {
      alignas(16) std::int8_t m[16];
      for (int j = 0; j < 16; ++j) {
        const int pos = 3 * j + ch - 16 * part;
        m[j] = (pos >= 0 && pos < 16) ? static_cast<std::int8_t>(pos) : std::int8_t{-128};
      }
      d.mask[ch][part] = _mm_load_si128(reinterpret_cast<const __m128i*>(m));
    }
  }
  return d;
}

__attribute__((target("avx2"))) inline void split_rgb(const Deinterleave& d,
                                                          const std::uint8_t* p, __m128i out[3]) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
  for (int ch = 0; ch < 3; ++ch) {
    out[ch] = _mm_or_si128(
        _mm_or_si128(_mm_shuffle_epi8(a, d.mask[ch][0]), _mm_shuffle_epi8(b, d.mask[ch][1])),
        _mm_shuffle_epi8(c, d.mask[ch][2]));
  }
}

// The float formulas are exact here: every coefficient is a multiple of 1/256, and neither a
// product nor a sum needs more than 24 bits. So the truncated results are the floors of the
// same sums in integers, which take a third of the instructions: Y = (66R + 129G + 25B + 4096)
// >> 8, and U, V from the 2 x 2 sums S over 1024 with 128 * 1024 added. No value leaves
// 0 … 255 (Y stays in 16 … 235, U and V in 16 … 239), so nothing is clamped.
__attribute__((target("avx2"))) inline __m128i luma16(const __m128i rgb[3]) {
  const __m256i r = _mm256_cvtepu8_epi16(rgb[0]);
  const __m256i g = _mm256_cvtepu8_epi16(rgb[1]);
  const __m256i b = _mm256_cvtepu8_epi16(rgb[2]);
  // At most 56100 + 4096: within 16 unsigned bits.
  __m256i y = _mm256_add_epi16(_mm256_mullo_epi16(r, _mm256_set1_epi16(66)),
                               _mm256_mullo_epi16(g, _mm256_set1_epi16(129)));
  y = _mm256_add_epi16(y, _mm256_mullo_epi16(b, _mm256_set1_epi16(25)));
  y = _mm256_srli_epi16(_mm256_add_epi16(y, _mm256_set1_epi16(4096)), 8);
  return _mm_packus_epi16(_mm256_castsi256_si128(y), _mm256_extracti128_si256(y, 1));
}

// Two 16-bit coefficients as the pair that _mm_madd_epi16 multiplies with (first, second).
__attribute__((target("avx2"))) inline __m128i pair(std::int16_t first, std::int16_t second) {
  return _mm_set1_epi32(static_cast<std::int32_t>(static_cast<std::uint16_t>(first)) |
                        (static_cast<std::int32_t>(second) << 16));
}

// Eight chroma bytes from the 2 x 2 sums of red, green and blue (each at most 1020):
// (kr S_R + kg S_G + kb S_B + 128 * 1024) >> 10, the offset carried as 512 * 256 beside S_B.
__attribute__((target("avx2"))) inline __m128i chroma8(const __m128i sums[3], std::int16_t kr,
                                                       std::int16_t kg, std::int16_t kb) {
  const __m128i rg_k = pair(kr, kg);
  const __m128i b_k = pair(kb, 256);
  const __m128i offset = _mm_set1_epi16(512);
  const __m128i lo = _mm_add_epi32(
      _mm_madd_epi16(_mm_unpacklo_epi16(sums[0], sums[1]), rg_k),
      _mm_madd_epi16(_mm_unpacklo_epi16(sums[2], offset), b_k));
  const __m128i hi = _mm_add_epi32(
      _mm_madd_epi16(_mm_unpackhi_epi16(sums[0], sums[1]), rg_k),
      _mm_madd_epi16(_mm_unpackhi_epi16(sums[2], offset), b_k));
  const __m128i words = _mm_packs_epi32(_mm_srai_epi32(lo, 10), _mm_srai_epi32(hi, 10));
  return _mm_packus_epi16(words, words);
}

__attribute__((target("avx2"))) std::size_t convert_span_avx2(
    const Deinterleave& d, const std::uint8_t* top, const std::uint8_t* bottom, std::size_t width,
    std::uint8_t* y_top, std::uint8_t* y_bottom, std::uint8_t* u_row, std::uint8_t* v_row) {
  const __m128i ones = _mm_set1_epi8(1);
  std::size_t x = 0;
  for (; x + 16 <= width; x += 16) {
    __m128i t[3], b[3];
    split_rgb(d, top + 3 * x, t);
    split_rgb(d, bottom + 3 * x, b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(y_top + x), luma16(t));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(y_bottom + x), luma16(b));
    __m128i sums[3];
    for (int ch = 0; ch < 3; ++ch) {
      sums[ch] = _mm_add_epi16(_mm_maddubs_epi16(t[ch], ones), _mm_maddubs_epi16(b[ch], ones));
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(u_row + x / 2), chroma8(sums, -38, -74, 112));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(v_row + x / 2), chroma8(sums, 112, -94, -18));
  }
  return x;
}
#endif

}  // namespace

void rgb_to_i420(std::span<const std::uint8_t> rgb, std::size_t width, std::size_t height,
                 std::span<std::uint8_t> y, std::span<std::uint8_t> u, std::span<std::uint8_t> v) {
  const std::size_t cw = width / 2;
#ifdef VEXO_RGB_AVX2
  std::optional<Deinterleave> avx2;
  if (__builtin_cpu_supports("avx2")) avx2 = make_deinterleave();
#endif
  for (std::size_t row = 0; row + 1 < height; row += 2) {
    const std::uint8_t* top = rgb.data() + row * width * 3;
    const std::uint8_t* bottom = top + width * 3;
    std::uint8_t* y_top = y.data() + row * width;
    std::uint8_t* y_bottom = y_top + width;
    std::uint8_t* u_row = u.data() + (row / 2) * cw;
    std::uint8_t* v_row = v.data() + (row / 2) * cw;
    std::size_t x = 0;
#ifdef VEXO_RGB_AVX2
    if (avx2) x = convert_span_avx2(*avx2, top, bottom, width, y_top, y_bottom, u_row, v_row);
#endif
    convert_span(top, bottom, x, width, y_top, y_bottom, u_row, v_row);
  }
}

}  // namespace vexo
