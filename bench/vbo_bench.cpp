// Parsing a 100 Hz VBO log of 50 columns (100,000 rows, about 17 minutes), in memory.
// Counter: rows per second.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <string>

#include "kelo-vbo/lib.h"

namespace {

constexpr int kRows = 100'000;
constexpr int kColumns = 50;

std::string make_log() {
  std::string out =
      "File created on 12/05/2023 at 10:00:00\r\n\r\n[column names]\r\nsats time lat long velocity";
  for (int c = 5; c < kColumns; ++c) out += " ch" + std::to_string(c);
  out += "\r\n\r\n[data]\r\n";
  out.reserve(static_cast<std::size_t>(kRows) * 560);
  char buf[64];
  for (int r = 0; r < kRows; ++r) {
    const double t = 100000.0 + (r / 100) % 60 + (r % 100) / 100.0 + 100.0 * ((r / 6000) % 60);
    out += "012 ";
    auto res = std::to_chars(buf, buf + sizeof buf, t, std::chars_format::fixed, 2);
    out.append(buf, res.ptr);
    out += " +3119.37247163 +0059.48225769 ";
    for (int c = 4; c < kColumns; ++c) {
      res = std::to_chars(buf, buf + sizeof buf, std::sin(r * 0.01 * c) * 100.0,
                          std::chars_format::scientific, 6);
      out.append(buf, res.ptr);
      out.push_back(c + 1 < kColumns ? ' ' : '\r');
    }
    out.push_back('\n');
  }
  return out;
}

void BM_ParseVbo(benchmark::State& state) {
  const std::string text = make_log();
  for (auto _ : state) {
    auto r = kelo::vbo::parse_vbo(text, "bench.vbo");
    if (!std::holds_alternative<kelo::vbo::VboLog>(r)) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(r);
  }
  state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRows,
                                                    benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseVbo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
