// Reading a day of 30 s observations (YORK, 2015-02-13, its Compact RINEX expanded in the
// setup, about 4 MB) over the whole window, against a line split of the same bytes: memchr
// for each end of line and one byte of each line touched.

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "rinex/compact_rinex.h"
#include "rinex/rinex_observations.h"

namespace {

const std::filesystem::path kYorkCrx =
    std::filesystem::path(VEXO_REALDATA_DIR) / "rinex" / "georinex_york0440.15d";

// The expansion, or empty when the file is missing.
const std::string& york_rinex() {
  static const std::string text = [] {
    std::ifstream in(kYorkCrx, std::ios::binary);
    const std::string crx{std::istreambuf_iterator<char>(in), {}};
    auto rinex = vexo::rinex::read_compact_rinex(crx);
    return rinex.ok() ? std::move(rinex).value() : std::string();
  }();
  return text;
}

void BM_ReadRinexObservations(benchmark::State& state) {
  const std::string& text = york_rinex();
  if (text.empty()) {
    state.SkipWithError(("missing " + kYorkCrx.string()).c_str());
    return;
  }
  constexpr double kAll = std::numeric_limits<double>::infinity();
  std::size_t epochs = 0;
  for (auto _ : state) {
    auto obs = vexo::rinex::read_rinex_observations(text, -kAll, kAll);
    if (!obs.ok()) {
      state.SkipWithError(obs.error().c_str());
      return;
    }
    epochs = obs->epochs.size();
    benchmark::DoNotOptimize(obs->epochs.data());
  }
  state.counters["epochs"] = static_cast<double>(epochs);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_LineSplitFloor(benchmark::State& state) {
  const std::string& text = york_rinex();
  if (text.empty()) {
    state.SkipWithError(("missing " + kYorkCrx.string()).c_str());
    return;
  }
  for (auto _ : state) {
    std::size_t lines = 0;
    unsigned touched = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
      const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
      const char* line_end = lf ? static_cast<const char*>(lf) : end;
      touched += static_cast<unsigned char>(*p);
      ++lines;
      p = line_end + 1;
    }
    benchmark::DoNotOptimize(lines);
    benchmark::DoNotOptimize(touched);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_ReadRinexObservations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineSplitFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
