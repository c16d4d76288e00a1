// The estimator's rainfall, a frame's whole model without drawing: scrolling by one column
// against one spectrum, 160 combs and one tracking pass; the first frame against 160 spectra.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "engine_speed_model/sound_rainfall_model.h"
#include "engine_speed_model/sound_spectrum_model.h"

namespace vexo {
namespace {

const AudioPcm& engine_pcm() {
  static const AudioPcm pcm = [] {
    AudioPcm p;
    p.path = "engine.mp4";
    p.samples.resize(60 * kPcmRate);
    for (std::size_t i = 0; i < p.samples.size(); ++i) {
      const double t = static_cast<double>(i) / kPcmRate;
      const double f = 80.0 + 40.0 * std::sin(0.3 * t);
      double v = 0.0;
      for (int h = 1; h <= 5; ++h) v += std::sin(2.0 * std::numbers::pi * f * h * t) / h;
      p.samples[i] = static_cast<std::int16_t>(6000.0 * v);
    }
    return p;
  }();
  return pcm;
}

constexpr double kStep = 10.0 / kRainfallColumns;

void BM_RainfallScrollOneColumn(benchmark::State& state) {
  const AudioPcm& pcm = engine_pcm();
  const AnalyseurConfig config;
  SoundRainfallCache cache;
  double t = 20.0;
  rainfall_frame(cache, pcm, config, t);
  for (auto _ : state) {
    t += kStep;
    if (t > 50.0) t = 20.0;  // a jump back: rare, one in 480 frames
    benchmark::DoNotOptimize(rainfall_frame(cache, pcm, config, t));
  }
}
BENCHMARK(BM_RainfallScrollOneColumn)->Unit(benchmark::kMicrosecond);

// The peer of a scrolled frame: one spectrum, 160 combs and one tracking pass.
void BM_OneSpectrumCombsAndTrack(benchmark::State& state) {
  const AudioPcm& pcm = engine_pcm();
  const AnalyseurConfig config;
  const double bw = spectrum_bin_width(pcm.rate, config.nfft);
  const FrequencyGrid grid = frequency_grid(config.pics_min, config.pics_max);
  const DbSpectrum spectrum = *sound_spectrum_db(pcm, 20.0, config.nfft);
  double t = 20.0;
  for (auto _ : state) {
    t += kStep;
    if (t > 50.0) t = 20.0;
    benchmark::DoNotOptimize(sound_spectrum_db(pcm, t, config.nfft));
    std::vector<std::optional<std::vector<float>>> combs(kRainfallColumns);
    for (auto& c : combs) c = harmonic_comb(spectrum, bw, grid);
    benchmark::DoNotOptimize(track_fundamental(combs, grid, config.saut_max_pct / 100.0));
  }
}
BENCHMARK(BM_OneSpectrumCombsAndTrack)->Unit(benchmark::kMicrosecond);

void BM_RainfallFirstFrame(benchmark::State& state) {
  const AudioPcm& pcm = engine_pcm();
  const AnalyseurConfig config;
  for (auto _ : state) {
    SoundRainfallCache cache;
    benchmark::DoNotOptimize(rainfall_frame(cache, pcm, config, 30.0));
  }
}
BENCHMARK(BM_RainfallFirstFrame)->Unit(benchmark::kMillisecond);

// The floor of a first frame: its 160 spectra alone.
void BM_160Spectra(benchmark::State& state) {
  const AudioPcm& pcm = engine_pcm();
  const AnalyseurConfig config;
  for (auto _ : state) {
    for (int c = 0; c < kRainfallColumns; ++c) {
      benchmark::DoNotOptimize(sound_spectrum_db(pcm, 30.0 - c * kStep, config.nfft));
    }
  }
}
BENCHMARK(BM_160Spectra)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexo

BENCHMARK_MAIN();
