// Frames of instrument windows on a session of 10^6 samples a channel (1 kHz, 1000 s), drawn
// headless as the main window draws them, the cursor moving every frame.
//
//   BM_GgFrame/<follow>     a G-G window: the cloud is cached (warm), each frame draws its
//                           points, the rings, the tail of the last 1.5 s and the marker;
//                           follow 1: the cloud of a zoomed period of 800 s, 0: the session
//   BM_GgRebuild            the same window when every frame moves the zoomed period: the
//                           cloud is resampled and thinned again each frame
//   BM_BarsFrame/<follow>   a bars window of 4 curves: values at the cursor and the min/max
//                           marks, found over the zoomed period of 800 s (follow 1) or the
//                           whole session (0)
//
// Goal: an instrument frame under 0.5 ms of CPU.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "VexoFramework/testing/headless.h"
#include "plot_model/common/plot_window.h"
#include "plot_view/common/plot_host.h"
#include "plot_window_at_cursor.h"

namespace {

using namespace vexo;

constexpr std::size_t kInstrBenchSamples = 1'000'000;
constexpr double kInstrBenchDt = 0.001;

// Lateral and longitudinal accelerations of a lap-like drive, a speed and a pressure, with a
// few missing samples.
const Dataset& instr_bench_session() {
  static const Dataset ds = [] {
    Dataset d;
    d.time.resize(kInstrBenchSamples);
    for (std::size_t i = 0; i < kInstrBenchSamples; ++i)
      d.time[i] = static_cast<double>(i) * kInstrBenchDt;
    const char* names[] = {"acc_y", "acc_x", "speed", "p_brake"};
    for (std::size_t c = 0; c < 4; ++c) {
      Channel ch;
      ch.name = names[c];
      ch.values.resize(kInstrBenchSamples);
      for (std::size_t i = 0; i < kInstrBenchSamples; ++i) {
        const double t = d.time[i];
        const double wave = std::sin(0.07 * t + static_cast<double>(c)) + 0.3 * std::sin(1.9 * t) +
                            0.05 * std::sin(41.0 * t);
        ch.values[i] = (i % 7919 == 0) ? std::nan("") : (c < 2 ? 1.4 : 100.0) * wave;
      }
      d.channels.push_back(std::move(ch));
    }
    return d;
  }();
  return ds;
}

struct InstrumentScene {
  fw::testing::HeadlessUi ui;
  const Dataset& data = instr_bench_session();
  PlotWindow window = new_plot_window(0, "instrument", {}, YLayoutSharedAuto{});
  FrameContext context;
  double cursor = 100.0;

  InstrumentScene(PlotKind kind, std::size_t curves, bool follow) {
    ui.set_output(fw::testing::HeadlessUi::Output::Upload);
    window.kind = kind;
    window.settings.gg.gg_follow = follow;
    window.settings.bars.bars_follow = follow;
    context.shared_range = XRange{100.0, 900.0};
    for (std::size_t c = 0; c < curves; ++c) add_dropped_channel(window, data, c);
    window.placement = PlotWindowPlacement{{10.0f, 10.0f}, true, {700.0f, 600.0f}};
    for (int i = 0; i < 4; ++i) frame();
  }
  void frame() {
    ui.frame([&] { bench::show_plot_window_at(window, context, data, cursor, {0, 0, 1280, 800}); });
  }
};

void instr_bench_run(benchmark::State& state, InstrumentScene& scene, bool move_period) {
  std::size_t step = 0;
  for (auto _ : state) {
    ++step;
    scene.cursor = 100.0 + static_cast<double>(step % 800);
    if (move_period) {
      const double lo = 100.0 + static_cast<double>(step % 100) * 0.5;
      scene.context.shared_range = XRange{lo, lo + 800.0};
    }
    scene.frame();
  }
  state.counters["vertices"] = static_cast<double>(scene.ui.uploaded_vertices());
  if (scene.window.gg_points)
    state.counters["cloud_points"] = static_cast<double>(scene.window.gg_points->points.size());
}

void BM_GgFrame(benchmark::State& state) {
  InstrumentScene scene(PlotKind::Gg, 2, state.range(0) == 1);
  instr_bench_run(state, scene, false);
}

void BM_GgRebuild(benchmark::State& state) {
  InstrumentScene scene(PlotKind::Gg, 2, true);
  instr_bench_run(state, scene, true);
}

void BM_BarsFrame(benchmark::State& state) {
  InstrumentScene scene(PlotKind::Bars, 4, state.range(0) == 1);
  instr_bench_run(state, scene, false);
}

BENCHMARK(BM_GgFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_GgRebuild)->Unit(benchmark::kMillisecond)->MinTime(1.0)->MeasureProcessCPUTime();
BENCHMARK(BM_BarsFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
