// The PSD view's density against scipy.signal.welch, one run each: 10^7 samples of a 1 kHz
// channel at FFT length 4096 (Hann, half overlap, constant detrend, density). The sample cap
// keeps our density to the first 4,000,000 samples of such a series, so the comparison is on
// those 4,000,000 samples on both sides; the call on the whole 10^7 (what the view makes) and
// scipy on all 10^7 are reported as well. scipy runs in /usr/bin/python3 on the same values,
// written to a temporary file; its figure is the welch call alone, timed inside Python.
//
// Prints, after the benchmark table, both figures and the ratio ours / scipy.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "analysis/spectral.h"

namespace {

constexpr double kPsdBenchRate = 1000.0;
constexpr std::int64_t kPsdBenchFft = 4096;
constexpr std::size_t kPsdBenchSamples = 10'000'000;

struct PsdBenchSeries {
  std::vector<double> times;
  std::vector<double> values;
};

const PsdBenchSeries& psd_bench_series() {
  static const PsdBenchSeries s = [] {
    PsdBenchSeries out;
    out.times.resize(kPsdBenchSamples);
    out.values.resize(kPsdBenchSamples);
    std::mt19937_64 rng(11);
    std::normal_distribution<double> noise(0.0, 1.0);
    for (std::size_t i = 0; i < kPsdBenchSamples; ++i) {
      const double t = static_cast<double>(i) / kPsdBenchRate;
      out.times[i] = t;
      out.values[i] = 3.0 * std::sin(2.0 * M_PI * 37.0 * t) + noise(rng);
    }
    return out;
  }();
  return s;
}

// Seconds of one call, by sample count: ours and scipy's.
std::map<std::int64_t, double> g_ours;
std::map<std::int64_t, double> g_scipy;

// The script reads the file and the count from the environment, so that the command line is
// fixed text whatever the temporary folder is called.
constexpr const char* kScipyCommand =
    "/usr/bin/python3 -c '"
    "import os, time\n"
    "import numpy as np\n"
    "from scipy import signal\n"
    "n = int(os.environ[\"VEXO_PSD_BENCH_COUNT\"])\n"
    "x = np.fromfile(os.environ[\"VEXO_PSD_BENCH_FILE\"], dtype=\"<f8\", count=n)\n"
    "w = signal.windows.hann(4096, sym=True)\n"
    "t = time.perf_counter()\n"
    "signal.welch(x, fs=1000.0, window=w, nperseg=4096, noverlap=2048, detrend=\"constant\",\n"
    "             scaling=\"density\", return_onesided=True)\n"
    "print(time.perf_counter() - t)\n"
    "'";

std::optional<double> scipy_seconds(std::int64_t count) {
  const PsdBenchSeries& s = psd_bench_series();
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("vexo_psd_bench_" + std::to_string(::getpid()) + ".f64");
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(s.values.data()),
              static_cast<std::streamsize>(static_cast<std::size_t>(count) * sizeof(double)));
    if (!out) return std::nullopt;
  }
  ::setenv("VEXO_PSD_BENCH_FILE", path.c_str(), 1);
  ::setenv("VEXO_PSD_BENCH_COUNT", std::to_string(count).c_str(), 1);
  std::optional<double> seconds;
  if (FILE* pipe = ::popen(kScipyCommand, "r")) {
    double v = 0.0;
    if (std::fscanf(pipe, "%lf", &v) == 1) seconds = v;
    ::pclose(pipe);
  }
  std::filesystem::remove(path);
  return seconds;
}

void BM_PsdOurs(benchmark::State& state) {
  const PsdBenchSeries& s = psd_bench_series();
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::span<const double> times(s.times.data(), n);
  const std::span<const double> values(s.values.data(), n);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto psd = vexo::welch_psd(times, values, kPsdBenchRate, kPsdBenchFft, vexo::PsdWindow::Hann);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(psd);
    if (!psd) state.SkipWithError("no density");
    state.SetIterationTime(took.count());
    g_ours[state.range(0)] = took.count();
  }
}
BENCHMARK(BM_PsdOurs)
    ->Arg(4'000'000)
    ->Arg(10'000'000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_PsdScipy(benchmark::State& state) {
  for (auto _ : state) {
    const auto seconds = scipy_seconds(state.range(0));
    if (!seconds) {
      state.SkipWithError("scipy did not run");
      state.SetIterationTime(0.0);
      continue;
    }
    state.SetIterationTime(*seconds);
    g_scipy[state.range(0)] = *seconds;
  }
}
BENCHMARK(BM_PsdScipy)
    ->Arg(4'000'000)
    ->Arg(10'000'000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void print_psd_summary() {
  const auto ours = g_ours.find(4'000'000);
  const auto scipy = g_scipy.find(4'000'000);
  if (ours == g_ours.end() || scipy == g_scipy.end()) return;
  std::printf(
      "\nPSD at n = 4096 on the same 4,000,000 samples: ours %.1f ms, scipy %.1f ms, "
      "ratio ours/scipy %.2f\n",
      ours->second * 1e3, scipy->second * 1e3, ours->second / scipy->second);
  const auto ours_all = g_ours.find(10'000'000);
  const auto scipy_all = g_scipy.find(10'000'000);
  if (ours_all != g_ours.end()) {
    std::printf("Our call on the 10^7-sample series (cut at 4,000,000): %.1f ms",
                ours_all->second * 1e3);
    if (scipy_all != g_scipy.end()) {
      std::printf("; scipy on all 10^7: %.1f ms", scipy_all->second * 1e3);
    }
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_psd_summary();
  return 0;
}
