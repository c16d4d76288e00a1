/*
 * Checks which samples pcm_window cuts out of a track for a given time and length, and when it
 * gives no window at all. One parameterised test runs a table of cases over a ten-sample ramp,
 * where the values of a window reveal where it starts. Two further tests build their own short
 * tracks, for rounding just before t0 and for the scale of the output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

#include "audio_pcm/audio_pcm.h"

namespace vexo {
namespace {

// Ten samples 0..9 from t0 = 1 s, at a rate of 10 per second for readable times: sample i
// stands for 1 + i/10 s.
AudioPcm ramp() {
  AudioPcm pcm;
  pcm.samples.resize(10);
  std::iota(pcm.samples.begin(), pcm.samples.end(), std::int16_t{0});
  pcm.t0 = 1.0;
  pcm.rate = 10;
  return pcm;
}

struct WindowCase {
  const char* what;
  double t;
  std::size_t n;
  int first;  // the first sample's index, or -1 for no window
};

class PcmWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(PcmWindow, CutsTheSamplesAroundTheTimeOrNothing) {
  const auto& c = GetParam();
  const auto window = pcm_window(ramp(), c.t, c.n);
  if (c.first < 0) {
    EXPECT_FALSE(window) << c.what;
    return;
  }
  ASSERT_TRUE(window) << c.what;
  ASSERT_EQ(window->size(), c.n) << c.what;
  // A ramp sample equals its index, so the index over 32768 is the expected value. Dividing by a
  // power of two is exact here, so plain equality will do.
  for (std::size_t i = 0; i < c.n; ++i) {
    EXPECT_EQ((*window)[i], (c.first + static_cast<double>(i)) / 32768.0) << c.what;
  }
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The start is round((t - t0) * rate) - n / 2, and the window must fit in the ten samples. For t =
// 1.8 and n = 4 the centre is 8, the start 6 and the end 10, which just fits; t = 1.9 would end at
// 11.
INSTANTIATE_TEST_SUITE_P(
    Cases, PcmWindow,
    ::testing::Values(
        WindowCase{"centred at t0: half of it before the track", 1.0, 4, -1},
        WindowCase{"the first whole window: centred n/2 samples after t0", 1.2, 4, 0},
        WindowCase{"odd n: n/2 is the quotient", 1.2, 5, 0},
        WindowCase{"the last whole window ends on the last sample", 1.8, 4, 6},
        WindowCase{"one sample further runs past the end", 1.9, 4, -1},
        WindowCase{"the whole track", 1.5, 10, 0}, WindowCase{"longer than the track", 1.5, 11, -1},
        WindowCase{"halfway between samples rounds up", 1.25, 2, 2},
        WindowCase{"n = 0 inside the track: an empty window", 1.3, 0, 3},
        WindowCase{"n = 0 just after the last sample", 2.0, 0, 10},
        WindowCase{"n = 0 past that", 2.1, 0, -1}, WindowCase{"before t0", 0.0, 2, -1},
        WindowCase{"far after the end", 1e30, 2, -1}, WindowCase{"far before t0", -1e30, 2, -1},
        WindowCase{"infinite", kInf, 2, -1}, WindowCase{"NaN is the sample index 0", kNaN, 0, 0},
        WindowCase{"NaN with a window: half before the track", kNaN, 2, -1},
        WindowCase{"n beyond any index cannot wrap around", 1e30,
                   std::numeric_limits<std::size_t>::max(), -1}));

TEST(PcmWindow, HalfASampleBeforeT0RoundsAwayFromZeroToNoWindow) {
  AudioPcm pcm;
  pcm.samples = {1, 2};
  pcm.rate = 2;
  // c = round(-0.5) = -1: no window, where rounding towards zero would give an empty one.
  EXPECT_FALSE(pcm_window(pcm, -0.25, 0));
  // -0.24 s is -0.48 of a sample, which rounds to 0: an empty window, but a window.
  EXPECT_TRUE(pcm_window(pcm, -0.24, 0));
}

TEST(PcmWindow, ScalesByTwoToTheMinusFifteen) {
  AudioPcm pcm;
  pcm.samples = {32767, -32768, 0, 1};
  const auto window = pcm_window(pcm, 2.0 / kPcmRate, 4);
  ASSERT_TRUE(window);
  EXPECT_EQ(*window, (std::vector<double>{32767.0 / 32768.0, -1.0, 0.0, 1.0 / 32768.0}));
}

}  // namespace
}  // namespace vexo
