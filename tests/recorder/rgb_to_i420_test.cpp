#include "recorder/rgb_to_i420.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "record_frames.h"

namespace vexo {
namespace {

// The conversion's formula in exact integer arithmetic: every coefficient is a multiple of
// 1/256 and the block mean a multiple of 1/4, so the float results are exact and truncation
// is a floor of a non-negative number.
std::uint8_t ref_luma(int r, int g, int b) {
  return static_cast<std::uint8_t>(std::clamp((66 * r + 129 * g + 25 * b + 16 * 256) >> 8, 0, 255));
}
// Sums over the 2×2 block (4 × the mean).
std::uint8_t ref_u(int r4, int g4, int b4) {
  const int scaled = -38 * r4 - 74 * g4 + 112 * b4 + 128 * 1024;  // × 1024
  return static_cast<std::uint8_t>(std::clamp(scaled / 1024, 0, 255));
}
std::uint8_t ref_v(int r4, int g4, int b4) {
  const int scaled = 112 * r4 - 94 * g4 - 18 * b4 + 128 * 1024;
  return static_cast<std::uint8_t>(std::clamp(scaled / 1024, 0, 255));
}

struct Converted {
  std::vector<std::uint8_t> y, u, v;
};

Converted convert(const std::vector<std::uint8_t>& rgb, std::size_t w, std::size_t h) {
  // Filled with a sentinel so a plane the conversion does not write shows.
  Converted c{std::vector<std::uint8_t>(w * h, 0xEE), std::vector<std::uint8_t>(w * h / 4, 0xEE),
              std::vector<std::uint8_t>(w * h / 4, 0xEE)};
  rgb_to_i420(rgb, w, h, c.y, c.u, c.v);
  return c;
}

void expect_matches_formula(const std::vector<std::uint8_t>& rgb, std::size_t w, std::size_t h) {
  const Converted c = convert(rgb, w, h);
  auto at = [&](std::size_t x, std::size_t y, int ch) { return int{rgb[(y * w + x) * 3 + ch]}; };
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      ASSERT_EQ(c.y[y * w + x], ref_luma(at(x, y, 0), at(x, y, 1), at(x, y, 2)))
          << "luma at " << x << "," << y << " of " << w << "x" << h;
    }
  }
  for (std::size_t y = 0; y < h / 2; ++y) {
    for (std::size_t x = 0; x < w / 2; ++x) {
      std::array<int, 3> s{};
      for (int ch = 0; ch < 3; ++ch) {
        s[ch] = at(2 * x, 2 * y, ch) + at(2 * x + 1, 2 * y, ch) + at(2 * x, 2 * y + 1, ch) +
                at(2 * x + 1, 2 * y + 1, ch);
      }
      ASSERT_EQ(c.u[y * (w / 2) + x], ref_u(s[0], s[1], s[2])) << "U at " << x << "," << y;
      ASSERT_EQ(c.v[y * (w / 2) + x], ref_v(s[0], s[1], s[2])) << "V at " << x << "," << y;
    }
  }
}

TEST(RgbToI420, SolidColoursGiveTheirLimitedRangeValues) {
  struct Case {
    std::array<std::uint8_t, 3> rgb;
    std::array<std::uint8_t, 3> yuv;
  };
  // Worked by hand from the formula: black and white sit at the range's ends, and the pure
  // colours' extreme chroma stays inside 0 … 255, so nothing wraps.
  const Case cases[] = {
      {{0, 0, 0}, {16, 128, 128}},        {{255, 255, 255}, {235, 128, 128}},
      {{255, 0, 0}, {81, 90, 239}},       {{0, 255, 0}, {144, 54, 34}},
      {{0, 0, 255}, {40, 239, 110}},      {{255, 255, 0}, {210, 16, 145}},
      {{128, 128, 128}, {126, 128, 128}}, {{1, 1, 1}, {16, 128, 128}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < 16 * 2; ++i) rgb.insert(rgb.end(), c.rgb.begin(), c.rgb.end());
    const Converted out = convert(rgb, 16, 2);
    const std::array<std::uint8_t, 3> got{out.y[0], out.u[0], out.v[0]};
    EXPECT_EQ(got, c.yuv) << int{c.rgb[0]} << "," << int{c.rgb[1]} << "," << int{c.rgb[2]};
    EXPECT_TRUE(std::all_of(out.y.begin(), out.y.end(), [&](auto y) { return y == c.yuv[0]; }));
  }
}

TEST(RgbToI420, EveryPixelFollowsTheFormulaAtAnyWidth) {
  // Widths around the conversion's blocks of pixels, and odd values everywhere, so a pixel
  // taken from the wrong place, a chroma mean over the wrong four, or a rounding instead of a
  // truncation shows.
  for (const std::size_t w : {16u, 18u, 30u, 32u, 34u, 62u, 64u, 66u, 100u}) {
    const std::size_t h = 6;
    expect_matches_formula(
        testing::noise_frame(w, h, 12345u + static_cast<std::uint32_t>(w)).pixels, w, h);
  }
}

TEST(RgbToI420, ColourBarsKeepEachBarsValues) {
  // Eight 8-pixel bars: chroma blocks never straddle two bars.
  const auto& bars = testing::kBars;
  const std::size_t w = 64, h = 4;
  std::vector<std::uint8_t> rgb;
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x)
      rgb.insert(rgb.end(), bars[x / 8].begin(), bars[x / 8].end());
  expect_matches_formula(rgb, w, h);
  const Converted c = convert(rgb, w, h);
  for (std::size_t bar = 0; bar < 8; ++bar) {
    const auto& p = bars[bar];
    EXPECT_EQ(c.u[bar * 4 + 1], ref_u(4 * p[0], 4 * p[1], 4 * p[2])) << "bar " << bar;
    EXPECT_EQ(c.v[(w / 2) + bar * 4 + 3], ref_v(4 * p[0], 4 * p[1], 4 * p[2])) << "bar " << bar;
  }
}

TEST(RgbToI420, TheBlockMeanKeepsItsFraction) {
  // Reds 3, 3, 3 and 1: the mean 2.5 gives V 129.09 → 129; a mean cut to an integer first
  // would give 128.88 → 128.
  std::vector<std::uint8_t> rgb(16 * 2 * 3, 0);
  rgb[0] = rgb[3] = rgb[16 * 3] = 3;
  rgb[17 * 3] = 1;
  const Converted c = convert(rgb, 16, 2);
  EXPECT_EQ(c.v[0], 129);
  EXPECT_EQ(c.u[0], 127);  // 128 − 38 × 2.5 / 256 = 127.63
  expect_matches_formula(rgb, 16, 2);
}

}  // namespace
}  // namespace vexo
