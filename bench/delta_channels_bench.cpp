// The GPS-matched delta of one long lap against a long reference lap, on one core. Each
// delta is timed against a floor in the same iteration: its two fresh output lists and one
// pass over the positions (counters delta_ms, floor_ms, ratio), since fresh pages cost much
// more on some machines than on others.
//
//   BM_DeltaGps             a lap of 10^6 samples against a reference of 10^6 (both one turn
//                           of the 2.9 km oval, so about 3 mm between samples and thousands
//                           of points in each 10 m cell passed): delta_t_by_gps, position
//                           reading included. The lap is driven 2 % slower, between the
//                           reference's samples and wandering up to 0.9 m across the track.
//                           Each fix is projected on the reference path; goal: under 150 ms
//                           and at most 3 times the nearest-neighbour pass (vs_nearest).
//   BM_DeltaGpsLongLap      the same counts on a 250 km lap: 25 cm between samples, as a
//                           100 Hz logger records them, the lap wandering 1.5 m across.
//   BM_DeltaGpsSparseRef    a lap of 10^6 samples against a 20 Hz reference of 2000 points:
//                           each query then meets only a few points per cell.
//   BM_BuildDeltaReference  building the reference of BM_DeltaGps (points, path lengths,
//                           cell grid).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "analysis/delta_channels.h"
#include "base/samples.h"
#include "oval_track.h"

namespace {

using Clock = std::chrono::steady_clock;
using vexo::Dataset;
using vexo::Lap;

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The floor under any delta of the lap, timed in the same iteration: the two fresh output
// lists (times and values) and one pass over the positions.
double floor_pass(const Dataset& lap) {
  const std::size_t n = lap.time.size();
  vexo::Samples times(lap.time.begin(), lap.time.end());
  vexo::Samples values(n);
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    values[i] = lap.channels[0].values[i] - lap.channels[1].values[i];
    sum += values[i];
  }
  benchmark::DoNotOptimize(times);
  benchmark::DoNotOptimize(values);
  return sum;
}

// The plain nearest-neighbour pass over the same grid: each fix of the lap matched to its
// nearest reference point, with the same window and misses.
double nearest_pass(const Dataset& lap, const vexo::DeltaReference& ref) {
  vexo::GpsMatcher matcher{&ref};
  double sum = 0.0;
  const vexo::Samples& lat = lap.channels[0].values;
  const vexo::Samples& lng = lap.channels[1].values;
  for (std::size_t i = 0; i < lat.size(); ++i) {
    if (const auto k = vexo::match_reference_point(matcher, lat[i], lng[i]))
      sum += ref.points[*k].t;
  }
  return sum;
}

// Times delta_t_by_gps against the floor and against the nearest-neighbour pass; counters
// delta_ms, floor_ms, nearest_ms and the ratios.
void time_delta(benchmark::State& state, const Dataset& lap, std::span<const Lap> laps,
                const vexo::DeltaReference& ref) {
  double delta_ms = 0.0;
  double floor_ms = 0.0;
  double nearest_ms = 0.0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(floor_pass(lap));
    const Clock::time_point t1 = Clock::now();
    auto delta = vexo::delta_t_by_gps(lap, laps, ref);
    benchmark::DoNotOptimize(delta);
    const Clock::time_point t2 = Clock::now();
    benchmark::DoNotOptimize(nearest_pass(lap, ref));
    const Clock::time_point t3 = Clock::now();
    floor_ms += ms_between(t0, t1);
    delta_ms += ms_between(t1, t2);
    nearest_ms += ms_between(t2, t3);
    state.SetIterationTime(ms_between(t1, t2) / 1000.0);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["delta_ms"] = delta_ms / n;
  state.counters["floor_ms"] = floor_ms / n;
  state.counters["nearest_ms"] = nearest_ms / n;
  state.counters["ratio"] = delta_ms / floor_ms;
  state.counters["vs_nearest"] = delta_ms / nearest_ms;
  state.counters["cells"] = static_cast<double>(ref.grid.cell_count());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lap.time.size()));
}

// One turn of the oval in n samples over `seconds`, pushed across the track by up to
// `wander` of the radius and started `phase` of a sample late.
Dataset oval_lap(std::size_t n, double seconds, double wander, double phase) {
  Dataset ds;
  ds.time.resize(n);
  vexo::Samples lat(n), lng(n);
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

// One turn of a 40 km radius circle (250 km, 25 cm between samples as at 100 Hz and
// 90 km/h), wandering up to `wander_m` across the road.
Dataset long_lap(std::size_t n, double seconds, double wander_m, double phase) {
  constexpr double kRadiusM = 40'000.0;
  const double lat0 = vexo::bench::kOvalLat0;
  const double m_per_deg_lng = 111320.0 * std::cos(lat0 * std::numbers::pi / 180.0);
  Dataset ds;
  ds.time.resize(n);
  vexo::Samples lat(n), lng(n);
  for (std::size_t k = 0; k < n; ++k) {
    const double a =
        2.0 * std::numbers::pi * (static_cast<double>(k) + phase) / static_cast<double>(n);
    const double r = kRadiusM + wander_m * std::sin(50.0 * a);
    lat[k] = lat0 + r * std::sin(a) / 110540.0;
    lng[k] = vexo::bench::kOvalLng0 + r * std::cos(a) / m_per_deg_lng;
    ds.time[k] = seconds * static_cast<double>(k) / static_cast<double>(n);
  }
  ds.channels.push_back({.name = "gps_lat", .values = std::move(lat)});
  ds.channels.push_back({.name = "gps_lng", .values = std::move(lng)});
  return ds;
}

constexpr double kRefSeconds = 100.0;

void BM_DeltaGpsLongLap(benchmark::State& state) {
  const std::size_t n = 1'000'000;
  const Dataset ref_ds = long_lap(n, 10'000.0, 0.0, 0.0);
  const vexo::DeltaReference ref =
      vexo::build_delta_reference(ref_ds, Lap{1, 0.0, 10'000.0}, std::nullopt);
  const Dataset lap_ds = long_lap(n, 10'200.0, 1.5, 0.37);
  const std::vector<Lap> laps{{1, 0.0, 10'200.0}};
  time_delta(state, lap_ds, laps, ref);
}
BENCHMARK(BM_DeltaGpsLongLap)->UseManualTime()->Unit(benchmark::kMillisecond);

void run_delta(benchmark::State& state, std::size_t ref_samples) {
  const std::size_t n = 1'000'000;
  const Dataset ref_ds = oval_lap(ref_samples, kRefSeconds, 0.0, 0.0);
  const vexo::DeltaReference ref =
      vexo::build_delta_reference(ref_ds, Lap{1, 0.0, kRefSeconds}, std::nullopt);
  const Dataset lap_ds = oval_lap(n, 1.02 * kRefSeconds, 0.002, 0.37);
  const std::vector<Lap> laps{{1, 0.0, 1.02 * kRefSeconds}};
  time_delta(state, lap_ds, laps, ref);
}

void BM_DeltaGps(benchmark::State& state) {
  run_delta(state, 1'000'000);
}
BENCHMARK(BM_DeltaGps)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DeltaGpsSparseRef(benchmark::State& state) {
  run_delta(state, 2000);
}
BENCHMARK(BM_DeltaGpsSparseRef)->UseManualTime()->Unit(benchmark::kMillisecond);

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
