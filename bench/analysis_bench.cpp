// Filters on 1,000,000 samples, and display decimation of 10,000,000 samples into 2,000
// columns by the walk over every sample and by the min/max pyramid.
//
//   BM_LowPass, BM_MovingAverage  one pass each; the moving average must not slow down with
//                                 its window (arguments: window in ms)
//   BM_ResampleLinear             1,000,000 samples onto a time base twice as dense
//   BM_BuildPyramid               once per series
//   BM_Decimate{Direct,Pyramid}   arguments: 0 = full view, 1 = zoomed view (1 % of the
//                                 recording, 100,000 samples); the pyramid's cost follows
//                                 the columns, not the samples in view

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "analysis/decimate.h"
#include "analysis/dsp.h"
#include "analysis/resample.h"

namespace {

struct Series {
  std::vector<double> times;
  std::vector<double> values;
};

// A 1 kHz-ish log with jitter, a few repeated stamps and gaps of missing samples.
Series make_series(std::size_t n) {
  Series s;
  s.times.resize(n);
  s.values.resize(n);
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> jitter(0.0, 0.0004);
  std::normal_distribution<double> noise(0.0, 2.0);
  double t = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    t += (i % 997 == 0) ? 0.0 : 0.0008 + jitter(rng);
    s.times[i] = t;
    s.values[i] = (i % 50'000 < 20) ? NAN : 80.0 * std::sin(t * 0.3) + noise(rng);
  }
  return s;
}

const Series& million() {
  static const Series s = make_series(1'000'000);
  return s;
}
const Series& ten_million() {
  static const Series s = make_series(10'000'000);
  return s;
}

void BM_LowPass(benchmark::State& state) {
  const Series& s = million();
  for (auto _ : state) benchmark::DoNotOptimize(vexo::low_pass_filter(s.times, s.values, 5.0));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.values.size()));
}
BENCHMARK(BM_LowPass)->Unit(benchmark::kMillisecond);

void BM_MovingAverage(benchmark::State& state) {
  const Series& s = million();
  const double window_ms = static_cast<double>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(vexo::moving_average_filter(s.times, s.values, window_ms));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.values.size()));
}
BENCHMARK(BM_MovingAverage)->Arg(20)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_ResampleLinear(benchmark::State& state) {
  const Series& s = million();
  std::vector<double> targets(2 * s.times.size());
  const double step = s.times.back() / static_cast<double>(targets.size() - 1);
  for (std::size_t i = 0; i < targets.size(); ++i) targets[i] = static_cast<double>(i) * step;
  for (auto _ : state) benchmark::DoNotOptimize(vexo::resample_linear(s.times, s.values, targets));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(targets.size()));
}
BENCHMARK(BM_ResampleLinear)->Unit(benchmark::kMillisecond);

void BM_BuildPyramid(benchmark::State& state) {
  const Series& s = ten_million();
  for (auto _ : state) benchmark::DoNotOptimize(vexo::build_min_max_pyramid(s.values));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.values.size()));
}
BENCHMARK(BM_BuildPyramid)->Unit(benchmark::kMillisecond);

vexo::DecimationRequest request(const Series& s, bool zoomed) {
  const double end = s.times.back();
  if (!zoomed) return {0.0, end, 2000, 0.0};
  return {end * 0.42, end * 0.43, 2000, 0.0};
}

void BM_DecimateDirect(benchmark::State& state) {
  const Series& s = ten_million();
  const auto req = request(s, state.range(0) != 0);
  std::size_t points = 0;
  for (auto _ : state) {
    const auto d = vexo::decimate_series_direct(s.times, s.values, req);
    points = d.points.size();
    benchmark::DoNotOptimize(d);
  }
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_DecimateDirect)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DecimatePyramid(benchmark::State& state) {
  const Series& s = ten_million();
  const auto pyramid = vexo::build_min_max_pyramid(s.values);
  const auto req = request(s, state.range(0) != 0);
  std::size_t points = 0;
  for (auto _ : state) {
    const auto d = vexo::decimate_series(pyramid, s.times, s.values, req);
    points = d.points.size();
    benchmark::DoNotOptimize(d);
  }
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_DecimatePyramid)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
