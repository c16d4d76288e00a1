// The local least-squares slope on 1,000,000 samples, by the one-pass running sums and by
// the textbook two passes over every window, for windows of about 10, 100 and 1000 samples
// (argument). The one-pass time must not grow with the window; the ratio of the two is the
// gain at each width.
//
//   BM_WindowedSlope        the program's form
//   BM_WindowedSlopeDirect  the direct sums, as a baseline

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "analysis/gps_accel.h"

namespace {

struct SlopeSeries {
  std::vector<double> x;
  std::vector<double> y;
};

// GPS-like epoch times at 100 Hz with jitter and a few missing values.
const SlopeSeries& slope_series() {
  static const SlopeSeries s = [] {
    SlopeSeries out;
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> jitter(0.0, 0.002);
    double t = 1.7e9;
    for (int i = 0; i < 1'000'000; ++i) {
      t += 0.009 + jitter(rng);
      out.x.push_back(t);
      out.y.push_back(i % 10'000 < 5 ? NAN : 30.0 + 10.0 * std::sin(i * 0.001));
    }
    return out;
  }();
  return s;
}

std::vector<double> direct_slope(const std::vector<double>& x, const std::vector<double>& y,
                                 double h) {
  const std::size_t n = std::min(x.size(), y.size());
  std::vector<double> out(n, NAN);
  std::size_t lo = 0, hi = 0;
  for (std::size_t i = 0; i < n; ++i) {
    while (lo < n && x[i] - h > x[lo]) ++lo;
    while (hi + 1 < n && x[hi + 1] <= x[i] + h) ++hi;
    double sx = 0.0, sy = 0.0;
    std::size_t m = 0;
    for (std::size_t l = lo; l <= hi; ++l) {
      if (!std::isfinite(y[l])) continue;
      sx += x[l];
      sy += y[l];
      ++m;
    }
    if (m < 2) continue;
    const double mx = sx / static_cast<double>(m), my = sy / static_cast<double>(m);
    double sxy = 0.0, sxx = 0.0;
    for (std::size_t l = lo; l <= hi; ++l) {
      if (!std::isfinite(y[l])) continue;
      sxy += (x[l] - mx) * (y[l] - my);
      sxx += (x[l] - mx) * (x[l] - mx);
    }
    if (sxx > 1e-12) out[i] = sxy / sxx;
  }
  return out;
}

// Half-width in seconds for about `samples` samples in the window at 100 Hz.
double half_width(int64_t samples) {
  return static_cast<double>(samples) * 0.01 / 2.0;
}

void BM_WindowedSlope(benchmark::State& state) {
  const SlopeSeries& s = slope_series();
  const double h = half_width(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(vexo::windowed_slope(s.x, s.y, h));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.x.size()));
}
BENCHMARK(BM_WindowedSlope)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_WindowedSlopeDirect(benchmark::State& state) {
  const SlopeSeries& s = slope_series();
  const double h = half_width(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(direct_slope(s.x, s.y, h));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.x.size()));
}
BENCHMARK(BM_WindowedSlopeDirect)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
