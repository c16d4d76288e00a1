// Frequency analysis at the limit of the uniform series (4,000,000 samples of an irregular
// 1 kHz log): the density at FFT lengths 1024 and 65536 (argument), and the time-frequency
// view's spectrogram (FFT 256 and 2048, at most 4096 columns). Each call resamples the
// series first; BM_ResampleUniform is that share alone.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "analysis/spectral.h"

namespace {

struct SpectralSeries {
  std::vector<double> times;
  std::vector<double> values;
};

const SpectralSeries& spectral_series() {
  static const SpectralSeries s = [] {
    SpectralSeries out;
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> jitter(0.0, 0.0002);
    std::normal_distribution<double> noise(0.0, 1.0);
    double t = 0.0;
    for (int i = 0; i < 4'000'000; ++i) {
      t += 0.0009 + jitter(rng);
      out.times.push_back(t);
      out.values.push_back(5.0 * std::sin(2.0 * M_PI * 37.0 * t) + noise(rng));
    }
    return out;
  }();
  return s;
}

constexpr double kBenchRate = 1000.0;

void BM_ResampleUniform(benchmark::State& state) {
  const SpectralSeries& s = spectral_series();
  for (auto _ : state) {
    benchmark::DoNotOptimize(vexo::resample_uniform(s.times, s.values, kBenchRate));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.times.size()));
}
BENCHMARK(BM_ResampleUniform)->Unit(benchmark::kMillisecond);

void BM_WelchPsd(benchmark::State& state) {
  const SpectralSeries& s = spectral_series();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        vexo::welch_psd(s.times, s.values, kBenchRate, state.range(0), vexo::PsdWindow::Hann));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.times.size()));
}
BENCHMARK(BM_WelchPsd)->Arg(1024)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_Spectrogram(benchmark::State& state) {
  const SpectralSeries& s = spectral_series();
  for (auto _ : state) {
    benchmark::DoNotOptimize(vexo::spectrogram(s.times, s.values, kBenchRate, state.range(0), 4096,
                                               vexo::PsdWindow::Hann));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.times.size()));
}
BENCHMARK(BM_Spectrogram)->Arg(256)->Arg(2048)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
