// Expansion of a NOAA CORS daily Compact RINEX file (YORK, 2015-02-13, 30 s, 1.1 MB) against
// its floor: writing the same number of bytes into fresh memory, as any expansion must.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "rinex/compact_rinex.h"

namespace {

// Large blocks go back to the system when freed (a fixed mmap threshold), set before any
// benchmark allocates: the expansion and its floor then write fresh pages every iteration,
// as a run's first decode does, instead of the heap glibc would keep after the first free.
[[maybe_unused]] const bool kFreshLargeBlocks = [] {
  return mallopt(M_MMAP_THRESHOLD, 1 << 20) == 1 && mallopt(M_TRIM_THRESHOLD, 1 << 20) == 1;
}();

const std::filesystem::path kYorkCrx =
    std::filesystem::path(VEXO_REALDATA_DIR) / "rinex" / "georinex_york0440.15d";

const std::string& york_crx() {
  static const std::string text = [] {
    std::ifstream in(kYorkCrx, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), {}};
  }();
  return text;
}

void BM_ReadCompactRinex(benchmark::State& state) {
  const std::string& crx = york_crx();
  if (crx.empty()) {
    state.SkipWithError(("missing " + kYorkCrx.string()).c_str());
    return;
  }
  std::size_t out_bytes = 0;
  for (auto _ : state) {
    auto rinex = vexo::rinex::read_compact_rinex(crx);
    if (!rinex.ok()) {
      state.SkipWithError(rinex.error().c_str());
      return;
    }
    out_bytes = rinex->size();
    benchmark::DoNotOptimize(rinex->data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out_bytes));
}

// The expansion's own output, copied once into a fresh string each time.
void BM_FreshOutputFloor(benchmark::State& state) {
  const std::string& crx = york_crx();
  if (crx.empty()) {
    state.SkipWithError(("missing " + kYorkCrx.string()).c_str());
    return;
  }
  const auto expanded = vexo::rinex::read_compact_rinex(crx);
  if (!expanded.ok()) {
    state.SkipWithError(expanded.error().c_str());
    return;
  }
  const std::string& source = *expanded;
  for (auto _ : state) {
    std::string out(source.size(), '\0');
    std::memcpy(out.data(), source.data(), source.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

BENCHMARK(BM_ReadCompactRinex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreshOutputFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
