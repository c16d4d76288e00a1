// The base's single-point solution over a day of 30 s epochs: station 3040's real hour (120
// epochs) solved 24 times per iteration. Counter: epochs per second.
//
// BM_SatelliteEvaluationsFloor runs, over the same day, only the satellite position and clock
// evaluations the solution makes (each usable satellite once per iteration, with the
// iterations each epoch took), on the same ephemerides and times: the floor of the first.
// The navigation file is the RINEX 3 form of the station's RINEX 2 file, written by the
// tests' fixture script at build time.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "rinex/rinex_navigation.h"
#include "rinex/rinex_observations.h"
#include "rtk/base_spp.h"
#include "rtk/satellite_position.h"
#include "rtk/spp_epoch.h"

namespace {

constexpr int kHoursPerDay = 24;

std::string spp_bench_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Evaluation {
  const vexo::rinex::GpsEphemeris* eph;
  double t;
  double pseudorange;
};

struct SppBenchData {
  std::vector<vexo::rinex::ObsEpoch> epochs;
  vexo::rinex::EphemerisTable table;
  vexo::rtk::Ecef initial{};
  std::vector<Evaluation> evaluations;  // one hour's, in the solver's order
  bool ok = false;
};

const SppBenchData& spp_bench_data() {
  static const SppBenchData data = [] {
    SppBenchData d;
    auto obs = vexo::rinex::read_rinex_observations(
        spp_bench_file(VEXO_REALDATA_DIR "/rinex/rtklib_30400920.05o"), -1e12, 1e12);
    auto nav = vexo::rinex::read_rinex_navigation(spp_bench_file(VEXO_BENCH_NAV3));
    if (!obs || !nav || !obs->approx_position) return d;
    d.epochs = std::move(obs->epochs);
    d.table = std::move(nav).value();
    d.initial = *obs->approx_position;
    // The solver's own walk through the hour, noting what it evaluates.
    vexo::rtk::SppScratch scratch;
    vexo::rtk::Ecef start = d.initial;
    for (const auto& epoch : d.epochs) {
      const auto fit = vexo::rtk::solve_spp_epoch(epoch, d.table, start, scratch);
      for (int k = 0; k < fit.iterations; ++k) {
        for (const auto& u : scratch.usable) {
          const auto* eph = vexo::rtk::nearest_ephemeris(d.table, u.prn, epoch.time);
          if (eph != nullptr) d.evaluations.push_back({eph, epoch.time, u.pseudorange});
        }
      }
      if (fit.solution) start = {fit.solution->x, fit.solution->y, fit.solution->z};
    }
    d.ok = true;
    return d;
  }();
  return data;
}

void BM_SolveBaseSppDay(benchmark::State& state) {
  const SppBenchData& d = spp_bench_data();
  if (!d.ok) {
    state.SkipWithError("station 3040 files missing");
    return;
  }
  for (auto _ : state) {
    for (int h = 0; h < kHoursPerDay; ++h) {
      auto fixes = vexo::rtk::solve_base_spp(d.epochs, d.table, d.initial);
      benchmark::DoNotOptimize(fixes.data());
    }
  }
  state.counters["epochs_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kHoursPerDay * static_cast<double>(d.epochs.size()),
      benchmark::Counter::kIsRate);
  state.counters["evaluations"] = static_cast<double>(d.evaluations.size() * kHoursPerDay);
}
BENCHMARK(BM_SolveBaseSppDay)->Unit(benchmark::kMillisecond);

void BM_SatelliteEvaluationsFloor(benchmark::State& state) {
  const SppBenchData& d = spp_bench_data();
  if (!d.ok) {
    state.SkipWithError("station 3040 files missing");
    return;
  }
  for (auto _ : state) {
    double sum = 0;
    for (int h = 0; h < kHoursPerDay; ++h) {
      for (const Evaluation& e : d.evaluations) {
        const auto sat = vexo::rtk::satellite_position_clock(*e.eph, e.t, e.pseudorange);
        sum += sat.position[0] + sat.clock;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["epochs_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kHoursPerDay * static_cast<double>(d.epochs.size()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SatelliteEvaluationsFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
