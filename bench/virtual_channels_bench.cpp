// Recomputation of 20 formula channels over 10,000,000 samples after a calibration change.
//
//   BM_RecomputeAfterCalibration  the scale of one raw channel changes, then every formula
//                                 channel is computed again (each has been computed once
//                                 before, as in a running session); goal: under 300 ms
//
// Six raw channels on the dataset's time base and one on its own half-rate times; the
// formulas take 3 to 6 operations each, some read other formula channels, one interpolates.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "analysis/virtual_channels.h"
#include "base/samples.h"

namespace {

using vexo::Channel;
using vexo::Dataset;

constexpr std::size_t kSamples = 10'000'000;

const char* const kFormulas[][2] = {
    {"speed_ms", "speed / 3.6"},
    {"acc_h", "sqrt(acc_x^2 + acc_y^2)"},
    {"acc_g", "acc_h / 9.80665 + acc_z * 0"},
    {"power", "speed_ms * acc_x * 1200 / 1000"},
    {"steer_rate", "abs(steer) * speed_ms / 10"},
    {"load", "(throttle - brake) * 0.01 * rpm"},
    {"rpm_k", "rpm / 1000 - 1"},
    {"lat_ratio", "acc_y / (abs(acc_x) + 1)"},
    {"brake_on", "if(brake > 20, 1, 0) * speed"},
    {"thr_sq", "(throttle / 100)^2 * 100"},
    {"mix", "power + load * 0.5 - rpm_k"},
    {"grip", "min(acc_g, 2) * max(speed_ms, 1)"},
    {"energy", "power * 0.001 + mix * 0.1"},
    {"slip", "abs(steer_rate - lat_ratio) / (speed_ms + 1)"},
    {"peak", "max(acc_x, acc_y) - min(acc_x, acc_y)"},
    {"vert", "acc_z * 2 + acc_x - acc_y"},
    {"throttle_f", "clamp(throttle, 0, 100) / 100 * rpm_k"},
    {"combo", "grip + slip * 10 - energy"},
    {"norm", "(speed - 100) / 50 + thr_sq / 100"},
    {"final", "combo * 0.5 + norm * brake_on / 100"},
};

Dataset bench_dataset() {
  Dataset ds;
  ds.time.resize(kSamples);
  for (std::size_t i = 0; i < kSamples; ++i) ds.time[i] = static_cast<double>(i) * 0.001;
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> uniform(0.0, 100.0);
  for (const char* name : {"speed", "acc_x", "acc_y", "steer", "throttle", "brake", "rpm"}) {
    Channel ch;
    ch.name = name;
    ch.values.resize(kSamples);
    for (double& v : ch.values) v = uniform(rng);
    ds.channels.push_back(std::move(ch));
  }
  // A slower sensor on its own clock: formulas reading it interpolate it.
  Channel acc_z;
  acc_z.name = "acc_z";
  vexo::Samples& acc_z_times = acc_z.time.emplace();
  acc_z_times.resize(kSamples / 2);
  acc_z.values.resize(kSamples / 2);
  for (std::size_t i = 0; i < kSamples / 2; ++i) {
    acc_z_times[i] = static_cast<double>(i) * 0.002;
    acc_z.values[i] = uniform(rng);
  }
  ds.channels.push_back(std::move(acc_z));
  for (const auto& f : kFormulas) {
    Channel ch;
    ch.name = f[0];
    ch.formula = f[1];
    ch.is_virtual = true;
    ds.channels.push_back(std::move(ch));
  }
  return ds;
}

Dataset& shared_dataset() {
  static Dataset ds = [] {
    Dataset d = bench_dataset();
    vexo::recompute_virtual_channels(d);
    return d;
  }();
  return ds;
}

void BM_RecomputeAfterCalibration(benchmark::State& state) {
  Dataset& ds = shared_dataset();
  double scale = 1.0;
  // As the program keeps it between recomputations of one session.
  vexo::FormulaScratch scratch;
  std::vector<vexo::FormulaRefusal> refusals;
  for (auto _ : state) {
    scale += 0.01;
    ds.channels[1].cal = vexo::ChannelCal{scale, 0.0, "m/s2"};
    const auto order = vexo::recompute_virtual_channels(ds, refusals, {}, &scratch);
    benchmark::DoNotOptimize(order.data());
  }
  state.counters["samples/s"] =
      benchmark::Counter(static_cast<double>(kSamples) * static_cast<double>(std::size(kFormulas)),
                         benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RecomputeAfterCalibration)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->Repetitions(1);

}  // namespace

BENCHMARK_MAIN();
