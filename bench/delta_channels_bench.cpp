// The GPS-matched delta of one long lap against a long reference lap, on one core.
//
//   BM_DeltaGps             a lap of 10^6 samples against a reference of 10^6 (both one turn
//                           of the 2.9 km oval, so about 3 mm between samples and thousands
//                           of points in each 10 m cell passed): delta_t_by_gps, position
//                           series extraction included. The lap is driven 2 % slower, between
//                           the reference's samples and wandering up to 0.9 m across the
//                           track. Goal: under 150 ms.
//   BM_BuildDeltaReference  building that reference (points, path lengths, cell grid).
//   BM_DeltaGpsSparseRef    a lap of 10^6 samples against a 20 Hz reference of 2000 points:
//                           each query then meets only a few points per cell.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/delta_channels.h"
#include "oval_track.h"

namespace {

using vexo::Dataset;
using vexo::Lap;

// One turn of the oval in n samples over `seconds`, pushed across the track by up to
// `wander` of the radius and started `phase` of a sample late.
Dataset oval_lap(std::size_t n, double seconds, double wander, double phase) {
  Dataset ds;
  ds.time.resize(n);
  std::vector<double> lat(n), lng(n);
  for (std::size_t k = 0; k < n; ++k) {
    const double turn = (static_cast<double>(k) + phase) / static_cast<double>(n);
    const auto p = vexo::bench::oval_point(turn);
    const double f = 1.0 + wander * std::sin(7.0 * 2.0 * std::numbers::pi * turn);
    lat[k] = vexo::bench::kOvalLat0 + (p[0] - vexo::bench::kOvalLat0) * f;
    lng[k] = vexo::bench::kOvalLng0 + (p[1] - vexo::bench::kOvalLng0) * f;
    ds.time[k] = seconds * static_cast<double>(k) / static_cast<double>(n);
  }
  ds.channels.push_back({.name = "gps_lat", .values = std::move(lat)});
  ds.channels.push_back({.name = "gps_lng", .values = std::move(lng)});
  return ds;
}

constexpr double kRefSeconds = 100.0;

void run_delta(benchmark::State& state, std::size_t ref_samples) {
  const std::size_t n = 1'000'000;
  const Dataset ref_ds = oval_lap(ref_samples, kRefSeconds, 0.0, 0.0);
  const vexo::DeltaReference ref =
      vexo::build_delta_reference(ref_ds, Lap{1, 0.0, kRefSeconds}, std::nullopt);
  const Dataset lap_ds = oval_lap(n, 1.02 * kRefSeconds, 0.002, 0.37);
  const std::vector<Lap> laps{{1, 0.0, 1.02 * kRefSeconds}};
  std::size_t matched = 0;
  for (auto _ : state) {
    const auto delta = vexo::delta_t_by_gps(lap_ds, laps, ref);
    benchmark::DoNotOptimize(delta);
    matched = 0;
    for (const double v : delta->values) matched += std::isfinite(v) ? 1 : 0;
  }
  state.counters["matched"] = static_cast<double>(matched);
  state.counters["cells"] = static_cast<double>(ref.grid.cell_count());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

void BM_DeltaGps(benchmark::State& state) {
  run_delta(state, 1'000'000);
}
BENCHMARK(BM_DeltaGps)->Unit(benchmark::kMillisecond);

void BM_DeltaGpsSparseRef(benchmark::State& state) {
  run_delta(state, 2000);
}
BENCHMARK(BM_DeltaGpsSparseRef)->Unit(benchmark::kMillisecond);

void BM_BuildDeltaReference(benchmark::State& state) {
  const Dataset ref_ds = oval_lap(1'000'000, kRefSeconds, 0.0, 0.0);
  for (auto _ : state) {
    auto ref = vexo::build_delta_reference(ref_ds, Lap{1, 0.0, kRefSeconds}, std::nullopt);
    benchmark::DoNotOptimize(ref);
  }
}
BENCHMARK(BM_BuildDeltaReference)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
