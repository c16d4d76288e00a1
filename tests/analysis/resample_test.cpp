// Linear resampling: spans, missing samples, repeated stamps and the forward-only cursor.

#include "analysis/resample.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "analysis/series_testing.h"

namespace vexo {
namespace {

constexpr double kResampleInf = INFINITY;

struct Case {
  const char* what;
  std::vector<double> times, values, targets, want;
};

TEST(ResampleLinear, Cases) {
  const Case cases[] = {
      {"empty target", {0, 1}, {0, 1}, {}, {}},
      {"empty source times", {}, {1, 2}, {0, 1}, {NAN, NAN}},
      {"empty source values", {0, 1}, {}, {0, 1}, {NAN, NAN}},
      {"one sample", {2}, {7}, {1, 2, 3}, {NAN, 7, NAN}},
      {"no extrapolation", {0, 1}, {0, 10}, {-0.1, 0.25, 1.0, 1.1}, {NAN, 2.5, 10, NAN}},
      {"shorter values list", {0, 1, 2, 3}, {0, 10, 20}, {2.0, 2.5}, {20, NAN}},
      {"shorter times list", {0, 1}, {0, 10, 20}, {1.0, 1.5}, {10, NAN}},
      {"repeated stamp", {0, 1, 1, 2}, {0, 5, 7, 9}, {0.5, 1.0, 1.5}, {2.5, 7, 8}},
      {"missing sample spoils both segments",
       {0, 1, 2},
       {1, NAN, 3},
       {0.0, 0.5, 1.0, 1.99, 2.0},
       {NAN, NAN, NAN, NAN, 3}},
      {"infinite sample spoils too", {0, 1, 2, 3}, {0, kResampleInf, 2, 3}, {0.5, 2.5}, {NAN, 2.5}},
      {"first time, finite pair", {0, 1}, {4, 6}, {0.0}, {4}},
      {"first time, missing neighbour", {0, 1, 2}, {4, NAN, 6}, {0.0}, {NAN}},
      {"last time keeps a missing value", {0, 1, 2}, {0, 1, NAN}, {2.0}, {NAN}},
      {"last time keeps an infinite value", {0, 1}, {0, -kResampleInf}, {1.0}, {-kResampleInf}},
      // The cursor never moves back: a smaller target after a larger one is read off the
      // segment already reached, and at the last sample every later target gets its value.
      {"descending targets", {0, 1, 2}, {0, 10, 30}, {1.5, 0.5}, {20, 0}},
      {"cursor at the end", {0, 1, 2}, {0, 10, 30}, {2.0, 0.5}, {30, 30}},
      {"NaN target", {0, 1}, {0, 10}, {NAN}, {NAN}},
      {"NaN target after the end", {0, 1}, {0, 10}, {1.0, NAN}, {10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::expect_same_series(resample_linear(c.times, c.values, c.targets), c.want);
  }
}

TEST(ResampleLinear, MissingIsTheQuietNaN) {
  const auto out = resample_linear(std::vector<double>{0, 1}, std::vector<double>{0, 1},
                                   std::vector<double>{5.0});
  EXPECT_EQ(std::bit_cast<std::uint64_t>(out[0]), 0x7FF8000000000000u);
}

TEST(ResampleLinear, InterpolatesInTheGivenOrderOfOperations) {
  // y0 + ((t − t0) · (y1 − y0)) / (t1 − t0), with values where the order shows in the bits.
  const std::vector<double> t{0.1, 0.7};
  const std::vector<double> v{1e-3, 3.3};
  const double target = 0.3;
  const double want = 1e-3 + ((target - 0.1) * (3.3 - 1e-3)) / (0.7 - 0.1);
  EXPECT_EQ(resample_linear(t, v, std::vector<double>{target})[0], want);
}

// A long series is walked in blocks on several threads; each block must start where the one
// forward walk would stand. Compared with short pieces, which take the single walk, over
// repeated stamps, gaps, NaN values and NaN targets at block edges.
TEST(ResampleLinear, BlocksOfALongSeriesMatchTheSingleWalk) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> st, sv;
  double t = 0.0;
  for (std::size_t i = 0; i < 200000; ++i) {
    if (unit(rng) > 0.1) t += unit(rng) * 0.02;  // one stamp in ten repeated
    st.push_back(t);
    sv.push_back(unit(rng) < 0.01 ? std::nan("") : unit(rng));
  }
  std::vector<double> targets;
  for (std::size_t j = 0; j < 700000; ++j) targets.push_back(-1.0 + (t + 2.0) * j / 700000.0);
  for (std::size_t j = 65536; j < targets.size(); j += 65536) targets[j] = targets[j - 1] = std::nan("");
  const std::vector<double> whole = resample_linear(st, sv, targets);
  // Targets ascending from any start: the single walk of a short piece starts from the
  // first source time, which gives the same cursor.
  for (std::size_t edge = 0; edge < targets.size(); edge += 65536) {
    const std::size_t j0 = edge < 500 ? 0 : edge - 500;
    const std::size_t j1 = std::min(targets.size(), edge + 500);
    const std::vector<double> piece = resample_linear(
        st, sv, std::span<const double>(targets).subspan(j0, j1 - j0));
    for (std::size_t j = j0; j < j1; ++j) {
      ASSERT_TRUE(std::isnan(whole[j]) ? std::isnan(piece[j - j0]) : whole[j] == piece[j - j0])
          << j;
    }
  }
}

}  // namespace
}  // namespace vexo
