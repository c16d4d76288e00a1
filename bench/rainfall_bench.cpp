// The spectrogram view on a 10^7-sample channel (10,000 s at 1 kHz, so the uniform series'
// cap of 4,000,000 samples cuts it): what the frame pays to hand the work over (copying the
// stamps and raw values of the capped span, or sharing the calibrated values; the same copy
// staged over frames, a copy budget each, against the one-shot copy), the worker's
// spectrogram and image (FFT 256 and 2048, at most 4096 columns), and the whole job from its
// start on a worker thread to its result in hand, which must stay under a second.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>
#include <vector>

#include "base/background_job.h"
#include "plot_model/common/plot_window.h"
#include "plot_model/spectra/rainfall_model.h"

namespace {

constexpr std::size_t kRainBenchSamples = 10'000'000;

struct RainBenchSession {
  vexo::Dataset session;
  vexo::PlotCurve raw;
  vexo::PlotCurve calibrated;
};

const RainBenchSession& rain_bench_session() {
  static const RainBenchSession s = [] {
    RainBenchSession out;
    out.session.time.resize(kRainBenchSamples);
    vexo::Channel ch;
    ch.name = "accel";
    ch.values.resize(kRainBenchSamples);
    for (std::size_t i = 0; i < kRainBenchSamples; ++i) {
      const double t = static_cast<double>(i) * 0.001;
      out.session.time[i] = t;
      // A sweep and a steady tone.
      ch.values[i] =
          std::sin(2.0 * M_PI * (5.0 + 0.02 * t) * t) + 0.3 * std::sin(2.0 * M_PI * 120.0 * t);
    }
    out.session.channels.push_back(ch);
    ch.name = "accel_cal";
    ch.cal = vexo::ChannelCal{9.81, 0.0, "m/s²"};
    out.session.channels.push_back(std::move(ch));
    out.raw = vexo::new_plot_curve(0, {}, out.session);
    out.calibrated = vexo::new_plot_curve(1, {}, out.session);
    return out;
  }();
  return s;
}

// The frame's share: the worker's own inputs.
void BM_RainfallInput(benchmark::State& state) {
  const RainBenchSession& s = rain_bench_session();
  const vexo::PlotCurve& curve = state.range(0) ? s.calibrated : s.raw;
  for (auto _ : state) benchmark::DoNotOptimize(vexo::rainfall_input(curve, s.session, 256, 80.0f));
  state.SetLabel(state.range(0) ? "calibrated values shared" : "raw values copied");
}
BENCHMARK(BM_RainfallInput)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The frame's share when the copy is staged, a frame's copy budget at a time: counters
// worst_frame_ms, the slowest call; frames, the calls it took; one_shot_ms, the whole copy in
// one call, timed in the same run; worst_over_one_shot, their ratio.
void BM_RainfallStagedFrame(benchmark::State& state) {
  const RainBenchSession& s = rain_bench_session();
  const vexo::RainfallKey key = vexo::rainfall_key(s.raw, s.session, 256, 80.0f);
  double worst = 0.0;
  double one_shot = 0.0;
  std::size_t frames = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(vexo::rainfall_input(s.raw, s.session, 256, 80.0f));
    one_shot = std::max(
        one_shot,
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    std::optional<vexo::RainfallStaging> staging;
    std::optional<vexo::RainfallInput> whole;
    for (frames = 0; !whole; ++frames) {
      vexo::CopyBudget budget;
      const auto f0 = std::chrono::steady_clock::now();
      whole = vexo::stage_rainfall_input(staging, key, s.raw, s.session, 256, 80.0f, budget);
      worst = std::max(
          worst,
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - f0).count());
    }
    benchmark::DoNotOptimize(whole);
  }
  state.counters["worst_frame_ms"] = worst;
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["one_shot_ms"] = one_shot;
  state.counters["worst_over_one_shot"] = one_shot > 0.0 ? worst / one_shot : 0.0;
}
BENCHMARK(BM_RainfallStagedFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

// The worker's share: resampling, the spectrogram and the RGBA image.
void BM_RainfallCompute(benchmark::State& state) {
  const RainBenchSession& s = rain_bench_session();
  const auto fft = static_cast<std::size_t>(state.range(0));
  const vexo::RainfallInput input = vexo::rainfall_input(s.raw, s.session, fft, 80.0f);
  for (auto _ : state) benchmark::DoNotOptimize(vexo::rainfall_compute(input));
}
BENCHMARK(BM_RainfallCompute)->Arg(256)->Arg(2048)->Unit(benchmark::kMillisecond);

// From the request in the frame to the image received: input, job start, worker, hand-over.
void BM_RainfallJob(benchmark::State& state) {
  const RainBenchSession& s = rain_bench_session();
  for (auto _ : state) {
    vexo::RainfallInput input = vexo::rainfall_input(s.raw, s.session, 256, 80.0f);
    auto job =
        vexo::start_job<vexo::RainfallPicture>([input = std::move(input)](std::stop_token stop) {
          return vexo::rainfall_compute(input, stop);
        });
    for (;;) {
      auto got = job.try_receive();
      if (got.value) {
        if (!got.value->ok()) state.SkipWithError("no image");
        benchmark::DoNotOptimize(got.value);
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  state.SetLabel("10^7 samples, FFT 256, 4096 columns");
}
BENCHMARK(BM_RainfallJob)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
