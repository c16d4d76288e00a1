// Recounting the density grid of an X/Y window: 10^7 pairs (argument 0) into the 48 × 36
// cells of the Smooth mode and the 12 × 9 cells of the Percent mode (arguments 1 and 2), with
// fresh counts each iteration, as after a change of the data. Long series are shared among
// the worker pool's threads, so the wall time is the figure (goal: under 50 ms at 10^7); the
// 10^5 row shows the cost of a series too short to be shared.
//
//   BM_XyGridRecount  count_xy_grid over the curves' value ranges

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "analysis/xy_grid.h"

namespace {

struct XyBenchPairs {
  std::vector<double> x;
  std::vector<double> y;
};

// Engine speed against road speed: a spread cloud with a few missing samples.
const XyBenchPairs& xy_bench_pairs() {
  static const XyBenchPairs p = [] {
    XyBenchPairs out;
    const std::size_t n = 10'000'000;
    out.x.reserve(n);
    out.y.reserve(n);
    std::mt19937_64 rng(18);
    std::uniform_real_distribution<double> rpm(900.0, 8000.0);
    std::normal_distribution<double> slip(0.0, 6.0);
    for (std::size_t i = 0; i < n; ++i) {
      const double r = rpm(rng);
      out.x.push_back(r);
      out.y.push_back(i % 5000 == 0 ? NAN : r * 0.03 + slip(rng));
    }
    return out;
  }();
  return p;
}

void BM_XyGridRecount(benchmark::State& state) {
  const XyBenchPairs& p = xy_bench_pairs();
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const std::span<const double> xs(p.x.data(), n);
  const std::span<const double> ys(p.y.data(), n);
  const vexo::GridAxis x{900.0, 7100.0, static_cast<unsigned>(state.range(1))};
  const vexo::GridAxis y{-20.0, 280.0, static_cast<unsigned>(state.range(2))};
  vexo::XyGrid grid;
  for (auto _ : state) {
    vexo::XyGrid fresh;  // new storage, as a window's first count
    vexo::count_xy_grid(xs, ys, x, y, fresh);
    benchmark::DoNotOptimize(fresh.counts.data());
    grid = std::move(fresh);
  }
  state.counters["pairs"] = static_cast<double>(grid.total);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_XyGridRecount)
    ->Args({10'000'000, 48, 36})
    ->Args({10'000'000, 12, 9})
    ->Args({100'000, 48, 36})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
