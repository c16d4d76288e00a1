// The lap recomputation after a change of the lap settings, on a session of 10^7 GPS samples
// (about 100 laps of an oval) with a gate and three split lines, against one plain pass over
// its latitude and longitude arrays timed in the same iteration.
//
//   BM_RecomputeLaps   counters: plain_pass_ms, recompute_ms and their ratio (goal ≤ 3)

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>

#include "oval_track.h"
#include "session/laps/laps.h"
#include "session/shell/app_state.h"

namespace {

constexpr std::size_t kSamples = 10'000'000;
constexpr double kLapSamples = 100'000.0;

vexo::AppState oval_state() {
  vexo::Dataset ds;
  ds.source = "bench";
  ds.time.resize(kSamples);
  ds.channels.resize(3);
  ds.channels[0].name = "gps_lat";
  ds.channels[1].name = "gps_lng";
  ds.channels[2].name = "gps_speed_kmh";
  for (vexo::Channel& ch : ds.channels) ch.values.resize(kSamples);
  for (std::size_t i = 0; i < kSamples; ++i) {
    // Half a sample off, so that no fix lies on a line.
    const double turn = (static_cast<double>(i) + 0.5) / kLapSamples;
    const auto [lat, lng] = vexo::bench::oval_point(turn);
    ds.time[i] = static_cast<double>(i) * 0.05;  // 20 Hz
    ds.channels[0].values[i] = lat;
    ds.channels[1].values[i] = lng;
    ds.channels[2].values[i] = 150.0 + 50.0 * std::sin(6.0 * std::numbers::pi * turn);
  }

  vexo::AppState s;
  s.loaded.session = std::move(ds);
  const vexo::Seg gate = vexo::bench::oval_line_across(0.0);
  s.analysis.lap_config.gate = vexo::GateConfig{gate.a, gate.b};
  s.loaded.sector_lines = {vexo::bench::oval_line_across(0.25), vexo::bench::oval_line_across(0.5),
                           vexo::bench::oval_line_across(0.75)};
  return s;
}

double plain_pass(const vexo::Dataset& ds) {
  const auto& lat = ds.channels[0].values;
  const auto& lng = ds.channels[1].values;
  double sum = 0.0;
  for (std::size_t i = 0; i < lat.size(); ++i) sum += lat[i] + lng[i];
  return sum;
}

void BM_RecomputeLaps(benchmark::State& st) {
  vexo::AppState s = oval_state();
  // Untimed: the process's first large allocations set up the system's large pages, once.
  vexo::recompute_laps(s.loaded, s.compare, s.view, s.analysis.lap_config);
  using Clock = std::chrono::steady_clock;
  double pass_s = 0.0, recompute_s = 0.0;
  for (auto _ : st) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(plain_pass(*s.loaded.session));
    const auto t1 = Clock::now();
    vexo::recompute_laps(s.loaded, s.compare, s.view, s.analysis.lap_config);
    benchmark::DoNotOptimize(s.loaded.session_laps.data());
    const auto t2 = Clock::now();
    pass_s += std::chrono::duration<double>(t1 - t0).count();
    recompute_s += std::chrono::duration<double>(t2 - t1).count();
    st.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  const double n = static_cast<double>(st.iterations());
  st.counters["plain_pass_ms"] = 1e3 * pass_s / n;
  st.counters["recompute_ms"] = 1e3 * recompute_s / n;
  st.counters["ratio"] = recompute_s / pass_s;
  st.counters["laps"] = static_cast<double>(s.loaded.session_laps.size());
  st.counters["sectors_lap2"] =
      s.loaded.sector_times.size() > 1 ? static_cast<double>(s.loaded.sector_times[1].size()) : 0;
}
BENCHMARK(BM_RecomputeLaps)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
