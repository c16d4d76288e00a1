// Parsing a 100 Hz VBO log of 50 columns (100,000 rows, about 17 minutes), in memory.
// Counter: rows per second.
//
// Argument 1: every output array comes from fresh pages, as when a program opens its first
// log (malloc maps each large array anew); argument 0: malloc keeps freed memory and hands it
// back, which hides the page faults. BM_FreshOutputFloor writes the same outputs (the
// columns, both time bases and the fixes) once, on the same pool: the floor of the first.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "kelo-mp4/worker_pool.h"
#include "kelo-vbo/fresh_pages.h"
#include "kelo-vbo/lib.h"
#include "data/camera_reader_pool.h"

namespace {

constexpr int kVboBenchRows = 100'000;
constexpr int kVboBenchColumns = 50;

std::string make_vbo_bench_log() {
  std::string out =
      "File created on 12/05/2023 at 10:00:00\r\n\r\n[column names]\r\nsats time lat long velocity";
  for (int c = 5; c < kVboBenchColumns; ++c) out += " ch" + std::to_string(c);
  out += "\r\n\r\n[data]\r\n";
  out.reserve(static_cast<std::size_t>(kVboBenchRows) * 700);
  char buf[64];
  for (int r = 0; r < kVboBenchRows; ++r) {
    const double t = 100000.0 + (r / 100) % 60 + (r % 100) / 100.0 + 100.0 * ((r / 6000) % 60);
    out += "012 ";
    auto res = std::to_chars(buf, buf + sizeof buf, t, std::chars_format::fixed, 2);
    out.append(buf, res.ptr);
    out += " +3119.37247163 +0059.48225769 ";
    for (int c = 4; c < kVboBenchColumns; ++c) {
      res = std::to_chars(buf, buf + sizeof buf, std::sin(r * 0.01 * c) * 100.0,
                          std::chars_format::scientific, 6);
      out.append(buf, res.ptr);
      out.push_back(c + 1 < kVboBenchColumns ? ' ' : '\r');
    }
    out.push_back('\n');
  }
  return out;
}

const std::string& vbo_bench_text() {
  static const std::string text = make_vbo_bench_log();
  return text;
}

void use_fresh_pages(bool fresh) {
  // The readers run inline until the program hands them its pool, as the import does.
  vexo::use_worker_pool_for_camera_readers();
  // A fixed threshold also stops malloc from raising it after a free.
  mallopt(M_MMAP_THRESHOLD, fresh ? 128 << 10 : 64 << 20);
  mallopt(M_TRIM_THRESHOLD, fresh ? 128 << 10 : 256 << 20);
}

void BM_ParseVbo(benchmark::State& state) {
  const std::string& text = vbo_bench_text();
  use_fresh_pages(state.range(0) != 0);
  for (auto _ : state) {
    auto r = kelo::vbo::parse_vbo(text, "bench.vbo");
    if (!std::holds_alternative<kelo::vbo::VboLog>(r)) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(r);
  }
  state.counters["rows_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kVboBenchRows, benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseVbo)
    ->ArgName("fresh")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_FreshOutputFloor(benchmark::State& state) {
  use_fresh_pages(true);
  constexpr std::size_t kArrays = kVboBenchColumns + 2;
  for (auto _ : state) {
    std::vector<std::vector<double>> arrays(kArrays);
    std::vector<kelo::gpmf::GpsFix> fixes;
    // The same advice before the first write as the parser gives its outputs: without it
    // the floor pays a fault per small page that the parser does not.
    const auto fill = [](auto& out, const auto& value) {
      out.reserve(kVboBenchRows);
      kelo::vbo::prepare_fresh_pages(out.data(), kVboBenchRows * sizeof(value));
      out.assign(kVboBenchRows, value);
    };
    kelo::mp4::parallel_for(kArrays + 1, [&](std::size_t k) {
      if (k < kArrays) {
        fill(arrays[k], double{NAN});
      } else {
        fill(fixes, kelo::gpmf::GpsFix{});
      }
    });
    benchmark::DoNotOptimize(arrays);
    benchmark::DoNotOptimize(fixes);
  }
  state.counters["rows_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kVboBenchRows, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FreshOutputFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
