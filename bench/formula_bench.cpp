// Formula evaluation over 10,000,000 samples of four channels.
//
//   BM_FormulaFresh/<formula>/<threads>  eval_formula, a fresh result array each time
//   BM_FormulaInto/<formula>/<threads>   eval_formula_into the same buffer, as a formula
//                                        channel computed again does
//   threads: 1 and every core
//
// With `--compare DIR THREADS`, times the formulas of DIR/formulas.txt (one per line) over the
// channels a, b, c, d and the time base t of DIR (raw float64 files a.f64 … t.f64) and prints
// one line per formula: its number, the best wall seconds of eval_formula and of
// eval_formula_into over a few runs, the count of finite samples and their sum, for the caller
// to check the result, then the best processor seconds of the two. bench/formula_vs_numexpr.py
// drives it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "analysis/formula_eval.h"
#include "analysis/formula_parse.h"
#include "base/parallel_for.h"
#include "base/platform.h"

namespace {

using vexo::Dataset;
using vexo::EvalContext;

constexpr const char* kChannelNames[] = {"a", "b", "c", "d"};

Dataset synthetic_dataset(std::size_t n) {
  Dataset ds;
  ds.time.resize(n);
  for (std::size_t i = 0; i < n; ++i) ds.time[i] = static_cast<double>(i) * 0.001;
  std::mt19937_64 rng(7);
  std::normal_distribution<double> normal(0.0, 1.0);
  for (const char* name : kChannelNames) {
    vexo::Channel ch;
    ch.name = name;
    ch.values.resize(n);
    for (double& v : ch.values) v = normal(rng);
    for (std::size_t i = 0; i < n; i += 1009) ch.values[i] = NAN;
    ds.channels.push_back(std::move(ch));
  }
  return ds;
}

EvalContext context_of(const Dataset& ds, const vexo::ParsedFormula& f, std::size_t threads) {
  EvalContext ctx{ds.time, {}, threads};
  for (std::size_t i : f.referenced) ctx.sources.push_back({i, ds.channels[i].values});
  return ctx;
}

// [SECTION] Google Benchmark cases

const char* const kBuiltIn[] = {
    "sqrt(a^2 + b^2 + c^2)",
    "(a - b) / (c + 1) * d",
    "sin(a) * cos(b) + c",
    "if(a > b && c < 1, a - b, d)",
};

const Dataset& shared_dataset() {
  static const Dataset ds = synthetic_dataset(10'000'000);
  return ds;
}

void run_case(benchmark::State& state, bool into) {
  const Dataset& ds = shared_dataset();
  auto parsed = vexo::parse_formula(ds, kBuiltIn[state.range(0)]);
  if (!parsed) {
    state.SkipWithError(parsed.error().c_str());
    return;
  }
  const std::size_t threads =
      state.range(1) == 0 ? vexo::platform::core_count() : static_cast<std::size_t>(state.range(1));
  const EvalContext ctx = context_of(ds, *parsed, threads);
  vexo::Samples out;
  for (auto _ : state) {
    if (into) {
      vexo::eval_formula_into(*parsed->root, ctx, out);
      benchmark::DoNotOptimize(out.data());
    } else {
      auto v = vexo::eval_formula(*parsed->root, ctx);
      benchmark::DoNotOptimize(&v);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ds.time.size()));
  state.SetLabel(kBuiltIn[state.range(0)]);
}

void BM_FormulaFresh(benchmark::State& state) {
  run_case(state, false);
}
void BM_FormulaInto(benchmark::State& state) {
  run_case(state, true);
}
void formula_args(benchmark::internal::Benchmark* b) {
  for (int f = 0; f < 4; ++f) {
    b->Args({f, 1});
    b->Args({f, 0});  // every core
  }
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_FormulaFresh)->Apply(formula_args);
BENCHMARK(BM_FormulaInto)->Apply(formula_args);

// [SECTION] Comparison mode

vexo::Samples read_f64(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const auto bytes = static_cast<std::size_t>(in.tellg());
  vexo::Samples v(bytes / sizeof(double), 0.0);
  in.seekg(0);
  in.read(reinterpret_cast<char*>(v.data()),
          static_cast<std::streamsize>(v.size() * sizeof(double)));
  return v;
}

// The best wall and processor seconds of a few runs (processor time counts every thread of
// the process, and is what a machine busy with other work disturbs least).
struct Seconds {
  double wall = INFINITY;
  double cpu = INFINITY;
};

double process_cpu_seconds() {
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

template <class F>
Seconds best_seconds(int runs, F&& f) {
  Seconds best;
  for (int r = 0; r < runs; ++r) {
    const double c0 = process_cpu_seconds();
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const auto t1 = std::chrono::steady_clock::now();
    best.cpu = std::min(best.cpu, process_cpu_seconds() - c0);
    best.wall = std::min(best.wall, std::chrono::duration<double>(t1 - t0).count());
  }
  return best;
}

int compare(const std::string& dir, std::size_t threads) {
  Dataset ds;
  ds.time = read_f64(dir + "/t.f64");
  for (const char* name : kChannelNames) {
    vexo::Channel ch;
    ch.name = name;
    ch.values = read_f64(dir + "/" + name + ".f64");
    ds.channels.push_back(std::move(ch));
  }
  // In the program a formula is computed on a loaded session, whose reading started the
  // worker pool; numexpr's threads likewise start in set_num_threads, before its timings.
  const auto nothing = [](std::size_t) {};
  if (!vexo::parallel_for(threads, nothing, threads)) return 1;
  std::ifstream list(dir + "/formulas.txt");
  int index = 0;
  for (std::string text; std::getline(list, text); ++index) {
    auto parsed = vexo::parse_formula(ds, text);
    if (!parsed) {
      std::fprintf(stderr, "%d: %s\n", index, parsed.error().c_str());
      return 1;
    }
    const EvalContext ctx = context_of(ds, *parsed, threads);
    vexo::FormulaValue value;
    const Seconds fresh = best_seconds(5, [&] { value = vexo::eval_formula(*parsed->root, ctx); });
    vexo::Samples out;
    vexo::eval_formula_into(*parsed->root, ctx, out);
    const Seconds into = best_seconds(5, [&] { vexo::eval_formula_into(*parsed->root, ctx, out); });
    std::size_t finite = 0;
    double sum = 0.0;
    for (double v : out) {
      if (std::isfinite(v)) {
        ++finite;
        sum += v;
      }
    }
    std::printf("%d %.6f %.6f %zu %.17g %.6f %.6f\n", index, fresh.wall, into.wall, finite, sum,
                fresh.cpu, into.cpu);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--compare") {
    return compare(argv[2], static_cast<std::size_t>(std::stoul(argv[3])));
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
