#include "recorder/rgb_to_i420.h"

#include <algorithm>
#include <cstring>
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
// 32, then 16 pixels of two rows at a time: the interleaved bytes are sorted into red, green and
// blue by byte shuffles, then the formulas run in 16- and 32-bit integers (below).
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

__attribute__((target("avx2"))) inline void split_rgb(const Deinterleave& d, const std::uint8_t* p,
                                                      __m128i out[3]) {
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
  const __m128i lo = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(sums[0], sums[1]), rg_k),
                                   _mm_madd_epi16(_mm_unpacklo_epi16(sums[2], offset), b_k));
  const __m128i hi = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(sums[0], sums[1]), rg_k),
                                   _mm_madd_epi16(_mm_unpackhi_epi16(sums[2], offset), b_k));
  const __m128i words = _mm_packs_epi32(_mm_srai_epi32(lo, 10), _mm_srai_epi32(hi, 10));
  return _mm_packus_epi16(words, words);
}

// 32 pixels of a row in one register per channel: each 128-bit lane takes 16 pixels (48
// bytes), so the in-lane byte shuffles of the 16-pixel split sort both halves at once.
__attribute__((target("avx2"))) inline __m256i lanes(const std::uint8_t* p) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48)), 1);
}

__attribute__((target("avx2"))) inline void split_rgb32(const Deinterleave& d,
                                                        const std::uint8_t* p, __m256i out[3]) {
  const __m256i a = lanes(p);
  const __m256i b = lanes(p + 16);
  const __m256i c = lanes(p + 32);
  for (int ch = 0; ch < 3; ++ch) {
    const __m256i m0 = _mm256_broadcastsi128_si256(d.mask[ch][0]);
    const __m256i m1 = _mm256_broadcastsi128_si256(d.mask[ch][1]);
    const __m256i m2 = _mm256_broadcastsi128_si256(d.mask[ch][2]);
    out[ch] =
        _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(a, m0), _mm256_shuffle_epi8(b, m1)),
                        _mm256_shuffle_epi8(c, m2));
  }
}

// Y of the pixels whose channels sit in the low bytes of 16-bit words, in the high byte
// of each word (the formula of luma16, before its shift).
__attribute__((target("avx2"))) inline __m256i luma_sums(__m256i r, __m256i g, __m256i b) {
  const __m256i y = _mm256_add_epi16(_mm256_mullo_epi16(r, _mm256_set1_epi16(66)),
                                     _mm256_mullo_epi16(g, _mm256_set1_epi16(129)));
  return _mm256_add_epi16(_mm256_add_epi16(y, _mm256_mullo_epi16(b, _mm256_set1_epi16(25))),
                          _mm256_set1_epi16(4096));
}

// The even and the odd pixels are taken apart by masks and shifts rather than by unpacking:
// byte shuffles are what this conversion waits on, and each sum's high byte is already the
// result, so the two halves go back together without a pack.
__attribute__((target("avx2"))) inline __m256i luma32(const __m256i rgb[3]) {
  const __m256i low = _mm256_set1_epi16(0x00ff);
  const __m256i even = luma_sums(_mm256_and_si256(rgb[0], low), _mm256_and_si256(rgb[1], low),
                                 _mm256_and_si256(rgb[2], low));
  const __m256i odd = luma_sums(_mm256_srli_epi16(rgb[0], 8), _mm256_srli_epi16(rgb[1], 8),
                                _mm256_srli_epi16(rgb[2], 8));
  return _mm256_or_si256(_mm256_srli_epi16(even, 8), _mm256_andnot_si256(low, odd));
}

// Sixteen chroma bytes from the 2 x 2 sums of 32 pixel columns (chroma8, twice as wide).
__attribute__((target("avx2"))) inline __m128i chroma16(const __m256i sums[3], std::int16_t kr,
                                                        std::int16_t kg, std::int16_t kb) {
  const __m256i rg_k = _mm256_broadcastsi128_si256(pair(kr, kg));
  const __m256i b_k = _mm256_broadcastsi128_si256(pair(kb, 256));
  const __m256i offset = _mm256_set1_epi16(512);
  const __m256i lo =
      _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(sums[0], sums[1]), rg_k),
                       _mm256_madd_epi16(_mm256_unpacklo_epi16(sums[2], offset), b_k));
  const __m256i hi =
      _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(sums[0], sums[1]), rg_k),
                       _mm256_madd_epi16(_mm256_unpackhi_epi16(sums[2], offset), b_k));
  const __m256i words = _mm256_packs_epi32(_mm256_srai_epi32(lo, 10), _mm256_srai_epi32(hi, 10));
  // Each lane holds its eight bytes twice: the first copy of each lane, side by side.
  const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
  return _mm256_castsi256_si128(bytes);
}

__attribute__((target("avx2"))) std::size_t convert_span_avx2(
    const Deinterleave& d, const std::uint8_t* top, const std::uint8_t* bottom, std::size_t width,
    std::uint8_t* y_top, std::uint8_t* y_bottom, std::uint8_t* u_row, std::uint8_t* v_row) {
  const __m256i ones32 = _mm256_set1_epi8(1);
  std::size_t x = 0;
  for (; x + 32 <= width; x += 32) {
    __m256i t[3], b[3];
    split_rgb32(d, top + 3 * x, t);
    split_rgb32(d, bottom + 3 * x, b);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(y_top + x), luma32(t));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(y_bottom + x), luma32(b));
    __m256i sums[3];
    for (int ch = 0; ch < 3; ++ch) {
      sums[ch] = _mm256_add_epi16(_mm256_maddubs_epi16(t[ch], ones32),
                                  _mm256_maddubs_epi16(b[ch], ones32));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(u_row + x / 2), chroma16(sums, -38, -74, 112));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(v_row + x / 2), chroma16(sums, 112, -94, -18));
  }
  const __m128i ones = _mm_set1_epi8(1);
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

// 64 pixels of two rows at a time where the processor has byte permutes across a whole
// 512-bit register: each channel is gathered from the 192 interleaved bytes by two permutes
// instead of nine shuffles, and the arithmetic is that of the 32-pixel path, twice as wide.
struct Gather64 {
  __m512i first[3];   // [channel]: bytes 0 … 127, from the first two registers
  __m512i second[3];  // bytes 128 … 191, from the third
  __mmask64 from_third[3];
};

Gather64 make_gather64() {
  Gather64 g{};
  for (int ch = 0; ch < 3; ++ch) {
    alignas(64) std::uint8_t first[64];
    alignas(64) std::uint8_t second[64];
    std::uint64_t mask = 0;
    for (int j = 0; j < 64; ++j) {
      const int pos = 3 * j + ch;
      first[j] = static_cast<std::uint8_t>(pos & 127);
      second[j] = static_cast<std::uint8_t>(pos & 63);
      if (pos >= 128) mask |= std::uint64_t{1} << j;
    }
    std::memcpy(&g.first[ch], first, 64);
    std::memcpy(&g.second[ch], second, 64);
    g.from_third[ch] = mask;
  }
  return g;
}

__attribute__((target("avx512bw,avx512vbmi"))) inline void split_rgb64(const Gather64& g,
                                                                       const std::uint8_t* p,
                                                                       __m512i out[3]) {
  const __m512i a = _mm512_loadu_si512(p);
  const __m512i b = _mm512_loadu_si512(p + 64);
  const __m512i c = _mm512_loadu_si512(p + 128);
  for (int ch = 0; ch < 3; ++ch) {
    const __m512i ab = _mm512_permutex2var_epi8(a, g.first[ch], b);
    out[ch] = _mm512_mask_permutexvar_epi8(ab, g.from_third[ch], g.second[ch], c);
  }
}

__attribute__((target("avx512bw"))) inline __m512i luma_sums64(__m512i r, __m512i g, __m512i b) {
  const __m512i y = _mm512_add_epi16(_mm512_mullo_epi16(r, _mm512_set1_epi16(66)),
                                     _mm512_mullo_epi16(g, _mm512_set1_epi16(129)));
  return _mm512_add_epi16(_mm512_add_epi16(y, _mm512_mullo_epi16(b, _mm512_set1_epi16(25))),
                          _mm512_set1_epi16(4096));
}

__attribute__((target("avx512bw"))) inline __m512i luma64(const __m512i rgb[3]) {
  const __m512i low = _mm512_set1_epi16(0x00ff);
  const __m512i even = luma_sums64(_mm512_and_si512(rgb[0], low), _mm512_and_si512(rgb[1], low),
                                   _mm512_and_si512(rgb[2], low));
  const __m512i odd = luma_sums64(_mm512_srli_epi16(rgb[0], 8), _mm512_srli_epi16(rgb[1], 8),
                                  _mm512_srli_epi16(rgb[2], 8));
  return _mm512_or_si512(_mm512_srli_epi16(even, 8), _mm512_andnot_si512(low, odd));
}

__attribute__((target("avx512bw"))) inline __m256i chroma32(const __m512i sums[3], std::int16_t kr,
                                                            std::int16_t kg, std::int16_t kb) {
  const __m512i rg_k = _mm512_broadcast_i32x4(pair(kr, kg));
  const __m512i b_k = _mm512_broadcast_i32x4(pair(kb, 256));
  const __m512i offset = _mm512_set1_epi16(512);
  const __m512i lo =
      _mm512_add_epi32(_mm512_madd_epi16(_mm512_unpacklo_epi16(sums[0], sums[1]), rg_k),
                       _mm512_madd_epi16(_mm512_unpacklo_epi16(sums[2], offset), b_k));
  const __m512i hi =
      _mm512_add_epi32(_mm512_madd_epi16(_mm512_unpackhi_epi16(sums[0], sums[1]), rg_k),
                       _mm512_madd_epi16(_mm512_unpackhi_epi16(sums[2], offset), b_k));
  const __m512i words = _mm512_packs_epi32(_mm512_srai_epi32(lo, 10), _mm512_srai_epi32(hi, 10));
  // Each 128-bit lane holds its eight bytes twice: the first copy of each, side by side.
  const __m512i bytes = _mm512_permutexvar_epi64(_mm512_setr_epi64(0, 2, 4, 6, 0, 2, 4, 6),
                                                 _mm512_packus_epi16(words, words));
  return _mm512_castsi512_si256(bytes);
}

__attribute__((target("avx512bw,avx512vbmi"))) std::size_t convert_span_avx512(
    const Gather64& g, const std::uint8_t* top, const std::uint8_t* bottom, std::size_t width,
    std::uint8_t* y_top, std::uint8_t* y_bottom, std::uint8_t* u_row, std::uint8_t* v_row) {
  const __m512i ones = _mm512_set1_epi8(1);
  std::size_t x = 0;
  for (; x + 64 <= width; x += 64) {
    __m512i t[3], b[3];
    split_rgb64(g, top + 3 * x, t);
    split_rgb64(g, bottom + 3 * x, b);
    _mm512_storeu_si512(y_top + x, luma64(t));
    _mm512_storeu_si512(y_bottom + x, luma64(b));
    __m512i sums[3];
    for (int ch = 0; ch < 3; ++ch) {
      sums[ch] =
          _mm512_add_epi16(_mm512_maddubs_epi16(t[ch], ones), _mm512_maddubs_epi16(b[ch], ones));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(u_row + x / 2), chroma32(sums, -38, -74, 112));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(v_row + x / 2), chroma32(sums, 112, -94, -18));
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
  std::optional<Gather64> avx512;
  if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi")) {
    avx512 = make_gather64();
  }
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
    if (avx512) x = convert_span_avx512(*avx512, top, bottom, width, y_top, y_bottom, u_row, v_row);
    if (avx2) {
      x += convert_span_avx2(*avx2, top + 3 * x, bottom + 3 * x, width - x, y_top + x, y_bottom + x,
                             u_row + x / 2, v_row + x / 2);
    }
#endif
    convert_span(top, bottom, x, width, y_top, y_bottom, u_row, v_row);
  }
}

}  // namespace vexo
