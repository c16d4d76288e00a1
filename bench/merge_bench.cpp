// Merging two sessions of 500 MB each (values and own time bases in doubles), the first with
// a UTC clock and the second placed by it.
//
//   BM_MergeTwoSessions  goal: peak memory ≤ 1.6 × the inputs (the channels are moved, not
//                        copied), reported as peak_over_inputs.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/samples.h"
#include "data/merge_sources.h"
#include "peak_memory.h"

namespace {

constexpr std::size_t kChannels = 10;
constexpr std::size_t kSamples = 3'125'000;  // 10 × 3,125,000 × 16 B = 500 MB per session

vexo::MergeSource session(const char* name, double clock) {
  vexo::MergeSource s;
  s.name = name;
  s.dataset.epoch_utc = clock;
  s.dataset.time = {0.0, (kSamples - 1) * 0.01};
  for (std::size_t c = 0; c < kChannels; ++c) {
    vexo::Channel ch;
    ch.name = "ch" + std::to_string(c);
    ch.values.resize(kSamples);
    ch.time = vexo::Samples(kSamples);
    vexo::Samples& times = ch.time.edit();
    for (std::size_t i = 0; i < kSamples; ++i) {
      ch.values[i] = static_cast<double>(i % 1000);
      times[i] = static_cast<double>(i) * 0.01;
    }
    s.dataset.channels.push_back(std::move(ch));
  }
  return s;
}

void BM_MergeTwoSessions(benchmark::State& state) {
  const double inputs = 2.0 * kChannels * kSamples * 2 * sizeof(double);
  double worst = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto before = vexo::bench::current_rss();
    std::vector<vexo::MergeSource> sources;
    sources.push_back(session("logger", 1.7e9));
    sources.push_back(session("camera", 1.7e9 + 5));
    vexo::bench::reset_peak_rss();
    state.ResumeTiming();
    auto merged = vexo::merge_sources(sources);
    state.PauseTiming();
    worst = std::max(worst, static_cast<double>(vexo::bench::peak_rss() - before) / inputs);
    if (!merged) state.SkipWithError(merged.error().c_str());
    benchmark::DoNotOptimize(merged);
    sources.clear();
    state.ResumeTiming();
  }
  state.counters["peak_over_inputs"] = worst;
}
BENCHMARK(BM_MergeTwoSessions)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
