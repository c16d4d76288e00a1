// Signal filters: the NaN, time-step and window rules, and a check against numpy and scipy.

#include "analysis/dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/series_testing.h"

namespace vexo {
namespace {

constexpr double kDspInf = INFINITY;

std::vector<double> ramp_times(std::size_t n, double step) {
  std::vector<double> t(n);
  for (std::size_t i = 0; i < n; ++i) t[i] = static_cast<double>(i) * step;
  return t;
}

TEST(Filters, DegenerateParametersAndEmptySeriesGiveCopies) {
  const std::vector<double> t{0.0, 0.1, 0.2};
  const std::vector<double> v{1.0, NAN, kDspInf};  // a copy keeps even the infinity
  const Filter cases[] = {FilterNone{},
                          FilterLowPass{0.0},
                          FilterLowPass{-2.0},
                          FilterLowPass{NAN},
                          FilterMovingAverage{0.0},
                          FilterMovingAverage{-5.0},
                          FilterMovingAverage{NAN}};
  for (const Filter& f : cases) {
    SCOPED_TRACE(f.index());
    testing::expect_same_series(apply_filter(f, t, v), v);
    EXPECT_TRUE(apply_filter(f, {}, {}).empty());
  }
  EXPECT_TRUE(apply_filter(FilterLowPass{5.0}, {}, {}).empty());
  EXPECT_TRUE(apply_filter(FilterMovingAverage{100.0}, {}, {}).empty());

  const auto copy = apply_filter(FilterNone{}, t, v);
  EXPECT_NE(copy.data(), v.data());
}

TEST(Filters, ApplyFilterDispatchesOnTheVariant) {
  const auto t = ramp_times(50, 0.01);
  std::vector<double> v(50);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<double>(i % 7);
  testing::expect_same_series(apply_filter(FilterLowPass{3.0}, t, v), low_pass_filter(t, v, 3.0));
  testing::expect_same_series(apply_filter(FilterMovingAverage{80.0}, t, v),
                              moving_average_filter(t, v, 80.0));
}

TEST(LowPass, UniformStepMovesAFixedFraction) {
  // 1 Hz at 100 Hz: RC = 1/(2π), fraction 0.01 / (RC + 0.01) ≈ 0.0591.
  const auto t = ramp_times(4, 0.01);
  const auto y = low_pass_filter(t, std::vector<double>{0.0, 1.0, 1.0, 1.0}, 1.0);
  const double rc = 1.0 / (2.0 * M_PI);
  const double a = (t[1] - t[0]) / (rc + (t[1] - t[0]));
  EXPECT_NEAR(a, 0.0591, 1e-4);
  EXPECT_EQ(y[0], 0.0);
  EXPECT_DOUBLE_EQ(y[1], a);
  EXPECT_NEAR(y[2], a + (1.0 - a) * a, 1e-12);
}

TEST(LowPass, MissingSamplesAndRepeatedStamps) {
  // Leading NaN stays NaN, the first finite sample passes through, a NaN or infinity in the
  // middle is NaN and the state carries over it with the step from the index before only.
  const std::vector<double> t{0.0, 0.1, 0.2, 0.3, 5.0, 5.1, 5.1, 5.0};
  const std::vector<double> v{NAN, 4.0, -kDspInf, kDspInf, 8.0, 2.0, 3.0, 6.0};
  const double fc = 2.0;
  const double rc = 1.0 / (fc * 6.283185307179586);
  const auto y = low_pass_filter(t, v, fc);
  ASSERT_EQ(y.size(), v.size());
  EXPECT_TRUE(std::isnan(y[0]));
  EXPECT_EQ(y[1], 4.0);
  EXPECT_TRUE(std::isnan(y[2]));
  EXPECT_TRUE(std::isnan(y[3]));
  const double dt4 = 5.0 - 0.3;  // not the whole gap since the last finite sample at 0.1
  const double y4 = 4.0 + (8.0 - 4.0) * (dt4 / (rc + dt4));
  EXPECT_DOUBLE_EQ(y[4], y4);
  const double dt5 = t[5] - t[4];
  const double y5 = y4 + (2.0 - y4) * (dt5 / (rc + dt5));
  EXPECT_DOUBLE_EQ(y[5], y5);
  EXPECT_EQ(y[6], 3.0);  // same stamp: replaces the state outright
  EXPECT_EQ(y[7], 6.0);  // a step back counts as no step
}

TEST(LowPass, ValuesBeyondAShorterTimeBaseAreNaN) {
  const auto y = low_pass_filter(std::vector<double>{0.0, 0.1}, std::vector<double>{1, 2, 3}, 1.0);
  ASSERT_EQ(y.size(), 3u);
  EXPECT_EQ(y[0], 1.0);
  EXPECT_TRUE(std::isfinite(y[1]));
  EXPECT_TRUE(std::isnan(y[2]));
}

TEST(MovingAverage, WindowEndsAreIncludedAndCutByTheData) {
  // 1000 ms on samples every 0.5 s: the neighbours at exactly ±0.5 s are in the window.
  const auto t = ramp_times(5, 0.5);
  const std::vector<double> v{1.0, 2.0, 4.0, 8.0, 16.0};
  const auto y = moving_average_filter(t, v, 1000.0);
  testing::expect_same_series(y, {1.5, 7.0 / 3.0, 14.0 / 3.0, 28.0 / 3.0, 12.0});
}

TEST(MovingAverage, MissingSamplesAreLeftOutOfTheMean) {
  const auto t = ramp_times(6, 1.0);
  const std::vector<double> v{2.0, NAN, kDspInf, -kDspInf, NAN, 10.0};
  // Half-width 1 s: windows {0,1}, {0,1,2}, {1,2,3}, {2,3,4}, {3,4,5}, {4,5}.
  testing::expect_same_series(moving_average_filter(t, v, 2000.0),
                              {2.0, 2.0, NAN, NAN, 10.0, 10.0});
}

TEST(MovingAverage, SpikeLeavesNothingBehindWhenItSlidesOut) {
  // A glitch far larger than its neighbours: once it has left the window the means are
  // those of the neighbours again, exactly, for the rest of the series.
  std::vector<double> t(200), v(200, 1.0);
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<double>(i);
  v[10] = 1e17;
  v[11] = 3.0;
  const std::vector<double> out = moving_average_filter(t, v, 2000.0);  // three samples a window
  EXPECT_EQ(out[12], 5.0 / 3.0);
  for (std::size_t i = 13; i < out.size(); ++i) ASSERT_EQ(out[i], 1.0) << i;
}

TEST(MovingAverage, RepeatedStampsShareOneWindow) {
  const std::vector<double> t{0.0, 1.0, 1.0, 1.0, 3.0};
  const std::vector<double> v{9.0, 1.0, 2.0, 3.0, 5.0};
  testing::expect_same_series(moving_average_filter(t, v, 1000.0), {9.0, 2.0, 2.0, 2.0, 5.0});
}

class FilterFixture : public ::testing::Test {
 protected:
  static std::vector<double> load(const std::string& name) {
    return testing::read_f64(std::string(VEXO_FIXTURES_DIR "/dsp/") + name);
  }
};

TEST_F(FilterFixture, MovingAverageMatchesNumpyOnIrregularTimesWithGaps) {
  const auto t = load("irregular_times.f64");
  const auto v = load("irregular_values.f64");
  ASSERT_EQ(t.size(), 5000u) << "fixture missing";
  ASSERT_EQ(v.size(), t.size());
  for (const int ms : {20, 250, 1000, 7000}) {
    SCOPED_TRACE(ms);
    const auto want = load("mavg_" + std::to_string(ms) + ".f64");
    const auto got = moving_average_filter(t, v, ms);
    ASSERT_EQ(got.size(), want.size());
    std::size_t gaps = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (std::isnan(want[i])) {
        ++gaps;
        EXPECT_TRUE(std::isnan(got[i])) << "at " << i;
      } else {
        EXPECT_NEAR(got[i], want[i], 1e-9 * (1.0 + std::abs(want[i]))) << "at " << i;
      }
    }
    if (ms == 20) {
      EXPECT_GT(gaps, 0u);  // the fixture does hold empty windows
    }
  }
}

TEST_F(FilterFixture, LowPassMatchesScipyLfilter) {
  const auto t = load("uniform_times.f64");
  const auto v = load("uniform_values.f64");
  ASSERT_EQ(t.size(), 3000u) << "fixture missing";
  for (const int hz : {1, 5}) {
    SCOPED_TRACE(hz);
    const auto want = load("lowpass_" + std::to_string(hz) + ".f64");
    const auto got = low_pass_filter(t, v, hz);
    ASSERT_EQ(got.size(), want.size());
    // The time steps differ from 0.01 by rounding only.
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << i;
  }
}

}  // namespace
}  // namespace vexo
