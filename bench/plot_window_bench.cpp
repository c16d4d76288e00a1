// Display decimation of one curve as a time plot asks for it each frame, on a recording of
// 100,000,000 samples (built once per process: 1.6 GB of times and values).
//
//   BM_DecimateCurve/<samples in view>/<width>   a view the cache does not hold: the cost
//                                               must follow the columns, not the samples
//   BM_DecimateCurveHit/<width>                  the same request again: a key comparison
//   BM_FirstDecimation/<samples>                 after a data change: the pyramid is built

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <random>

#include "plot_model/common/curve_display.h"
#include "plot_model/common/plot_window.h"
#include "plot_model/time/curve_decimation.h"

namespace {

using vexo::Channel;
using vexo::Dataset;
using vexo::PlotCurve;

constexpr std::size_t kSamples = 100'000'000;
constexpr double kStep = 0.001;  // 1 kHz

Dataset make_session(std::size_t n) {
  Dataset ds;
  ds.time.resize(n);
  Channel ch;
  ch.name = "speed";
  ch.values.resize(n);
  std::mt19937_64 rng(7);
  std::normal_distribution<double> noise(0.0, 2.0);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) * kStep;
    ds.time[i] = t;
    ch.values[i] = (i % 50'000 < 20) ? NAN : 80.0 * std::sin(t * 0.3) + noise(rng);
  }
  ds.channels.push_back(std::move(ch));
  vexo::prefer_large_pages_for_samples(ds);  // as the installation of a session does
  return ds;
}

const Dataset& session() {
  static const Dataset ds = make_session(kSamples);
  return ds;
}

// One curve of the whole recording, its pyramid already built.
PlotCurve& curve() {
  static PlotCurve c = [] {
    PlotCurve made = vexo::new_plot_curve(0, {}, session());
    vexo::decimate_curve(made, session(), 0.0, 1.0, 100);
    vexo::decimate_curve(made, session(), 0.0, static_cast<double>(kSamples) * kStep, 1920);
    return made;
  }();
  return c;
}

void BM_DecimateCurve(benchmark::State& state) {
  const double span = static_cast<double>(state.range(0)) * kStep;
  const auto width = static_cast<unsigned>(state.range(1));
  const double start = (static_cast<double>(kSamples) * kStep - span) * 0.5;
  PlotCurve& c = curve();
  double nudge = 0.0;
  for (auto _ : state) {
    // A pan by a fraction of a sample: a new key every frame, the same work.
    nudge = nudge > 0.0 ? 0.0 : kStep * 0.25;
    const vexo::DecimationRef d =
        vexo::decimate_curve(c, session(), start + nudge, start + span + nudge, width);
    benchmark::DoNotOptimize(d->points.data());
  }
  state.counters["points"] = static_cast<double>(
      vexo::decimate_curve(c, session(), start, start + span, width)->points.size());
}
BENCHMARK(BM_DecimateCurve)
    ->ArgsProduct({{1'000'000, 10'000'000, 100'000'000}, {1920, 8192}})
    ->Unit(benchmark::kMicrosecond);

void BM_DecimateCurveHit(benchmark::State& state) {
  const auto width = static_cast<unsigned>(state.range(0));
  const double end = static_cast<double>(kSamples) * kStep;
  PlotCurve& c = curve();
  vexo::decimate_curve(c, session(), 0.0, end, width);
  for (auto _ : state) {
    const vexo::DecimationRef d = vexo::decimate_curve(c, session(), 0.0, end, width);
    benchmark::DoNotOptimize(d->points.data());
  }
}
BENCHMARK(BM_DecimateCurveHit)->Arg(1920)->Arg(8192)->Unit(benchmark::kNanosecond);

void BM_FirstDecimation(benchmark::State& state) {
  const Dataset ds = make_session(static_cast<std::size_t>(state.range(0)));
  PlotCurve c = vexo::new_plot_curve(0, {}, ds);
  const double end = static_cast<double>(ds.time.size()) * kStep;
  for (auto _ : state) {
    vexo::mark_curve_stale(c);
    const vexo::DecimationRef d = vexo::decimate_curve(c, ds, 0.0, end, 1920);
    benchmark::DoNotOptimize(d->points.data());
  }
}
BENCHMARK(BM_FirstDecimation)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
