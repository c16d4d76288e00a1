// Throughput of the CSV session import on a logger-sized file: 1,000,000 rows of a time
// stamp and 19 channels (20 columns). With VEXO_CSV_BENCH_FILE set, the file it names is
// imported from disk instead (bench/csv_vs_pandas.py uses this to time both readers on the
// same file), and with VEXO_CSV_BENCH_ONCE set too it imports it a single time, for a fresh
// process whose memory has never been used. VEXO_CSV_BENCH_FLOOR=N times instead what any
// reader of N rows pays at least: 20 fresh columns of N samples, sized and written in
// parallel as the import does.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/parallel_for.h"
#include "base/samples.h"
#include "data/csv_import.h"
#include "data/dataset.h"

namespace {

constexpr int kRows = 1'000'000;
constexpr int kChannels = 19;

void append_two(std::string& out, int v) {
  out.push_back(static_cast<char>('0' + v / 10));
  out.push_back(static_cast<char>('0' + v % 10));
}

// 100 Hz stamps from 2024-05-01 10:00:00, values with three decimals over a few magnitudes.
std::string make_csv() {
  std::string out = "time";
  for (int c = 0; c < kChannels; ++c) out += ",ch" + std::to_string(c);
  out += "\r\n";
  out.reserve(static_cast<std::size_t>(kRows) * 180);
  char buf[64];
  for (int r = 0; r < kRows; ++r) {
    const int centis = r % 100;
    const int secs = 10 * 3600 + r / 100;
    out += "2024-05-01 ";
    append_two(out, (secs / 3600) % 24);
    out.push_back(':');
    append_two(out, (secs / 60) % 60);
    out.push_back(':');
    append_two(out, secs % 60);
    out.push_back('.');
    append_two(out, centis);
    out += "0000";
    for (int c = 0; c < kChannels; ++c) {
      const double v = std::sin(r * 0.001 * (c + 1)) * std::pow(10.0, c % 5);
      const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
      out.push_back(',');
      out.append(buf, res.ptr);
    }
    out += "\r\n";
  }
  return out;
}

void BM_ImportCsvBytes(benchmark::State& state) {
  static const std::string text = make_csv();
  for (auto _ : state) {
    auto ds = vexo::import_csv_bytes(text, "bench.csv");
    if (!ds.ok()) state.SkipWithError(ds.error().c_str());
    benchmark::DoNotOptimize(ds);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ImportCsvFile(benchmark::State& state) {
  const char* path = std::getenv("VEXO_CSV_BENCH_FILE");
  std::size_t rows = 0;
  for (auto _ : state) {
    auto ds = vexo::import_csv(path);
    if (!ds.ok()) {
      state.SkipWithError(ds.error().c_str());
      break;
    }
    rows = ds->time.size();
    benchmark::DoNotOptimize(ds);
  }
  const auto bytes = std::filesystem::file_size(path);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows));
}

void BM_FreshOutputFloor(benchmark::State& state) {
  const auto rows =
      static_cast<std::size_t>(std::strtoull(std::getenv("VEXO_CSV_BENCH_FLOOR"), nullptr, 10));
  for (auto _ : state) {
    std::vector<vexo::Samples> columns(kChannels + 1);
    auto done = vexo::parallel_for(columns.size(),
                                   [&](std::size_t k) { columns[k] = vexo::fresh_samples(rows); });
    if (!done) state.SkipWithError("out of memory");
    done = vexo::parallel_for(columns.size(), [&](std::size_t k) {
      for (std::size_t i = 0; i < rows; ++i) columns[k][i] = static_cast<double>(i);
    });
    benchmark::DoNotOptimize(columns);
  }
}

const bool registered = [] {
  if (std::getenv("VEXO_CSV_BENCH_FLOOR")) {
    benchmark::RegisterBenchmark("BM_FreshOutputFloor", BM_FreshOutputFloor)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  } else if (std::getenv("VEXO_CSV_BENCH_FILE")) {
    auto* b = benchmark::RegisterBenchmark("BM_ImportCsvFile", BM_ImportCsvFile)
                  ->Unit(benchmark::kMillisecond);
    if (std::getenv("VEXO_CSV_BENCH_ONCE")) b->Iterations(1);
  } else {
    benchmark::RegisterBenchmark("BM_ImportCsvBytes", BM_ImportCsvBytes)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
