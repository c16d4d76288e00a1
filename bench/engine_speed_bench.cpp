// The engine-frequency extraction of 10 minutes of sound (a 100 Hz sawtooth with noise, made
// in memory) against its floor, the same 12,000 windowed FFTs alone, on one thread: at the
// defaults (FFT 2048, 30 to 300 Hz) and at FFT 8192 over 5 to 5000 Hz (argument: the FFT).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "analysis/spectral.h"
#include "engine_speed_model/engine_frequencies.h"

namespace {

constexpr double kSeconds = 600.0;

const vexo::AudioPcm& ten_minutes() {
  static const vexo::AudioPcm pcm = [] {
    vexo::AudioPcm out;
    const auto n = static_cast<std::size_t>(kSeconds * vexo::kPcmRate);
    out.samples.resize(n);
    std::mt19937 rng(11);
    std::normal_distribution<double> noise(0.0, 0.03);
    double phase = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      // A slowly wandering firing frequency around 100 Hz.
      const double t = static_cast<double>(i) / vexo::kPcmRate;
      phase += (100.0 + 20.0 * std::sin(0.05 * t)) / vexo::kPcmRate;
      phase -= std::floor(phase);
      const double v = 0.5 * (2.0 * phase - 1.0) + noise(rng);
      out.samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
    }
    return out;
  }();
  return pcm;
}

vexo::FreqSettings settings_for(std::int64_t nfft) {
  vexo::FreqSettings s;
  s.nfft = static_cast<std::uint64_t>(nfft);
  if (nfft == 8192) {
    s.band_low_hz = 5.0;
    s.band_high_hz = 5000.0;
  }
  return s;
}

void BM_ExtractEngineFrequencies(benchmark::State& state) {
  const vexo::AudioPcm& pcm = ten_minutes();
  const vexo::FreqSettings s = settings_for(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(vexo::extract_engine_frequencies(pcm, s));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kSeconds / 0.05));
}
BENCHMARK(BM_ExtractEngineFrequencies)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond);

// The floor: every step's window cut and transformed, nothing else.
void BM_StepFftsAlone(benchmark::State& state) {
  const vexo::AudioPcm& pcm = ten_minutes();
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto steps = static_cast<std::size_t>(kSeconds / 0.05);
  std::vector<double> re(n);
  std::vector<double> im(n);
  for (auto _ : state) {
    for (std::size_t j = 0; j < steps; ++j) {
      const auto window = vexo::pcm_window(pcm, 0.05 * static_cast<double>(j), n);
      if (window)
        benchmark::DoNotOptimize(vexo::windowed_fft(*window, vexo::PsdWindow::Hann, re, im));
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(steps));
}
BENCHMARK(BM_StepFftsAlone)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
