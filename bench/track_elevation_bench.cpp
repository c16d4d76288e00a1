// The track's altitude, its local work alone: 10^6 fixes at 20 Hz on a few laps of an oval,
// asked of a stand-in that answers at once from a plane, timed against a std::sort of 10^6
// 64-bit cell keys in the same iteration, so that their ratio speaks for the code rather
// than for the machine.
//
//   BM_TrackElevationLocalWork  track_elevation (cells, batches formatted as text, stays,
//                               anchors, interpolation) against the sort. Counters sort_ms,
//                               elevation_ms and ratio (the goal: at most 3).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "map_model/track_elevation.h"

namespace {

using Clock = std::chrono::steady_clock;

double elapsed_ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

vexo::TrackElevationInput oval_fixes(std::size_t n) {
  vexo::TrackElevationInput in;
  in.source = vexo::ElevationSource::Srtm30m;
  in.times.resize(n);
  in.lats.resize(n);
  in.lons.resize(n);
  in.valid.assign(n, 1);
  for (std::size_t k = 0; k < n; ++k) {
    const double t = 0.05 * static_cast<double>(k);
    const double a = 2.0 * std::numbers::pi * t / 90.0;  // a 90 s lap
    in.times[k] = t;
    in.lats[k] = 45.0 + 0.004 * std::sin(a) + 1e-6 * std::sin(7.0 * a + k * 1e-3);
    in.lons[k] = 6.0 + 0.006 * std::cos(a);
  }
  return in;
}

void BM_TrackElevationLocalWork(benchmark::State& state) {
  const std::size_t n = 1'000'000;
  const vexo::TrackElevationInput in = oval_fixes(n);
  std::mt19937_64 rng(7);
  std::vector<std::uint64_t> keys(n);
  for (auto& k : keys) k = rng();
  const vexo::ElevationAsk instant =
      [](std::span<const std::string> lats,
         std::span<const std::string> lons) -> vexo::Result<std::vector<double>> {
    std::vector<double> h(lats.size());
    for (std::size_t i = 0; i < lats.size(); ++i) {
      h[i] = 250.0 + 40.0 * std::stod(lats[i]) - 15.0 * std::stod(lons[i]);
    }
    return h;
  };
  double sort_total = 0.0;
  double work_total = 0.0;
  for (auto _ : state) {
    std::vector<std::uint64_t> sorted = keys;
    const auto a = Clock::now();
    std::sort(sorted.begin(), sorted.end());
    const auto b = Clock::now();
    auto heights = vexo::track_elevation(in, instant, [] { return true; });
    const auto c = Clock::now();
    benchmark::DoNotOptimize(sorted.data());
    benchmark::DoNotOptimize(heights);
    sort_total += elapsed_ms(a, b);
    work_total += elapsed_ms(b, c);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["sort_ms"] = sort_total / iterations;
  state.counters["elevation_ms"] = work_total / iterations;
  state.counters["ratio"] = work_total / sort_total;
}
BENCHMARK(BM_TrackElevationLocalWork)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
