#pragma once
// The measured step shared by the logger-file benchmarks: opening a generated file through
// the dispatcher, as the open command does, with its throughput, its peak memory over the
// decoded channels (values, and each time base once however many channels share it), and
// its time over the floor of writing the same arrays into fresh memory, measured in the same
// run (a freed-and-reused buffer would hide the page faults that make most of the cost).
//
// Counters:
//   peak_over_decoded  peak resident memory during the open over the decoded arrays
//   over_fresh_fill    open time over one thread filling the same arrays in fresh memory
//   over_par_fill      open time over the worker pool filling them
//   decoded_MB         the decoded arrays
//   own_times_MB       what they would be with a time base of its own for every channel

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <vector>

#include "base/parallel_for.h"
#include "base/samples.h"
#include "data/dataset.h"
#include "data/logger_open.h"
#include "peak_memory.h"

namespace vexo::bench {

// The arrays a dataset's channels hold: every value list, and each time base once.
inline std::vector<std::size_t> output_shape(const Dataset& ds) {
  std::vector<std::size_t> sizes;
  std::set<const vexo::Samples*> times;
  for (const Channel& ch : ds.channels) {
    sizes.push_back(ch.values.size());
    if (ch.time && times.insert(&*ch.time).second) sizes.push_back(ch.time->size());
  }
  return sizes;
}

// Seconds to write arrays of these sizes into fresh memory, advised for large pages first as
// the readers do, on one thread or on the worker pool.
inline double fresh_fill_seconds(const std::vector<std::size_t>& sizes, bool parallel) {
  std::vector<vexo::Samples> arrays(sizes.size());
  const auto fill = [&](std::size_t i) {
    arrays[i] = fresh_sample_room(sizes[i]);
    for (std::size_t k = 0; k < sizes[i]; ++k) arrays[i].push_back(static_cast<double>(k) * 0.5);
  };
  const auto start = std::chrono::steady_clock::now();
  if (parallel) {
    (void)parallel_for(sizes.size(), fill);
  } else {
    for (std::size_t i = 0; i < sizes.size(); ++i) fill(i);
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  benchmark::DoNotOptimize(arrays.data());
  return took.count();
}

inline void open_logger_file(benchmark::State& state, const std::filesystem::path& path) {
  const auto size = std::filesystem::file_size(path);
  double worst_peak = 0.0, open_s = 0.0, fill_s = 0.0, par_fill_s = 0.0;
  std::size_t decoded = 0, own_times = 0;
  for (auto _ : state) {
    const auto base = current_rss();
    reset_peak_rss();
    const auto start = std::chrono::steady_clock::now();
    auto ds = load_data_file(path);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const auto peak = peak_rss() - base;
    if (!ds) {
      state.SkipWithError(ds.error().c_str());
      break;
    }
    open_s += took.count();
    const std::vector<std::size_t> shape = output_shape(*ds);
    decoded = 0;
    for (std::size_t n : shape) decoded += n * sizeof(double);
    own_times = 0;
    for (const Channel& ch : ds->channels)
      own_times += (ch.values.size() + ch.time->size()) * sizeof(double);
    worst_peak = std::max(worst_peak, static_cast<double>(peak) / static_cast<double>(decoded));
    benchmark::DoNotOptimize(ds);
    state.PauseTiming();
    { const Dataset gone = std::move(*ds); }  // its memory goes back before the floors are measured
    fill_s += fresh_fill_seconds(shape, false);
    par_fill_s += fresh_fill_seconds(shape, true);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.counters["peak_over_decoded"] = worst_peak;
  state.counters["over_fresh_fill"] = open_s / fill_s;
  state.counters["over_par_fill"] = open_s / par_fill_s;
  state.counters["decoded_MB"] = static_cast<double>(decoded) / 1e6;
  state.counters["own_times_MB"] = static_cast<double>(own_times) / 1e6;
  std::filesystem::remove(path);
}

}  // namespace vexo::bench
