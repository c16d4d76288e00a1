#pragma once
// The measured step shared by the logger-file benchmarks: opening a generated file through
// the dispatcher, as the open command does, with its throughput and its peak memory over the
// decoded channels (values and own times in doubles).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>

#include "data/logger_open.h"
#include "peak_memory.h"

namespace vexo::bench {

inline void open_logger_file(benchmark::State& state, const std::filesystem::path& path) {
  const auto size = std::filesystem::file_size(path);
  double worst = 0.0;
  for (auto _ : state) {
    const auto base = current_rss();
    reset_peak_rss();
    auto ds = load_data_file(path);
    const auto peak = peak_rss() - base;
    if (!ds) {
      state.SkipWithError(ds.error().c_str());
      break;
    }
    std::size_t decoded = 0;
    for (const auto& ch : ds->channels) decoded += (ch.values.size() + ch.time->size()) * sizeof(double);
    worst = std::max(worst, static_cast<double>(peak) / static_cast<double>(decoded));
    benchmark::DoNotOptimize(ds);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.counters["peak_over_decoded"] = worst;
  std::filesystem::remove(path);
}

}  // namespace vexo::bench
