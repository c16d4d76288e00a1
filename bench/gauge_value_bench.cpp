// Frames of gauges and values windows on a session of 10^6 samples a channel (1 kHz, 1000 s),
// drawn headless through the window host, the cursor moving every frame.
//
//   BM_GaugeFrame/<curves>        a gauges window of 1, 4 or 9 dials
//   BM_ValueFrame/<compared>      a values window of 4 curves, with 0, 2 or 8 compared laps
//                                 (unfiltered: each reads its nearest sample)
//   BM_ValueFrameFiltered         4 curves and 2 compared laps with a moving average on the
//                                 curves: the compared channels are filtered whole every
//                                 frame, as the view's rule has it
//
// Goal: an instrument frame under 0.5 ms of CPU.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "VexoFramework/testing/headless.h"
#include "plot_model/common/compared_trace.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/common/plot_window.h"
#include "plot_view/common/plot_host.h"
#include "plot_window_at_cursor.h"

namespace {

using namespace vexo;

constexpr std::size_t kGvBenchSamples = 1'000'000;
constexpr std::size_t kGvBenchChannels = 9;

// Nine waves with a few holes; the first channel calibrated with a unit.
const Dataset& gv_bench_session() {
  static const Dataset ds = [] {
    Dataset d;
    d.time.resize(kGvBenchSamples);
    for (std::size_t i = 0; i < kGvBenchSamples; ++i) d.time[i] = 0.001 * static_cast<double>(i);
    for (std::size_t c = 0; c < kGvBenchChannels; ++c) {
      Channel ch;
      ch.name = "ch" + std::to_string(c);
      ch.values.resize(kGvBenchSamples);
      for (std::size_t i = 0; i < kGvBenchSamples; ++i) {
        const double t = d.time[i];
        ch.values[i] = i % 6007 == 0 ? std::nan("")
                                     : 50.0 * std::sin(0.05 * t + static_cast<double>(c)) +
                                           3.0 * std::sin(7.0 * t);
      }
      d.channels.push_back(std::move(ch));
    }
    d.channels[0].cal = ChannelCal{2.0, 1.0, "bar"};
    return d;
  }();
  return ds;
}

struct GvBenchScene {
  fw::testing::HeadlessUi ui;
  const Dataset& data = gv_bench_session();
  PlotWindow window = new_plot_window(0, "gv", {}, YLayoutSharedAuto{});
  FrameContext context;
  std::vector<ComparedTrace> laps;
  double cursor = 100.0;

  GvBenchScene(PlotKind kind, std::size_t curves, std::size_t compared, Filter filter = {}) {
    ui.set_output(fw::testing::HeadlessUi::Output::Upload);
    window.kind = kind;
    window.ref_time = 50.0;
    for (std::size_t c = 0; c < curves; ++c) {
      add_dropped_channel(window, data, c);
      window.curves.back().filter = filter;
      refresh_curve_cache(window.curves.back(), data);
    }
    for (std::size_t k = 0; k < compared; ++k) {
      ComparedTrace lap;
      lap.label = "run · Lap " + std::to_string(k + 1);
      lap.dataset = &data;
      lap.start = 90.0 * static_cast<double>(k);
      laps.push_back(std::move(lap));
    }
    window.placement = PlotWindowPlacement{{10.0f, 10.0f}, true, {700.0f, 600.0f}};
    for (int i = 0; i < 4; ++i) frame();
  }
  void frame() {
    context.compared = laps;
    ui.frame([&] { bench::show_plot_window_at(window, context, data, cursor, {0, 0, 1280, 800}); });
  }
  void run(benchmark::State& state) {
    std::size_t step = 0;
    for (auto _ : state) {
      ++step;
      cursor = 100.0 + 0.37 * static_cast<double>(step % 2000);
      frame();
    }
    state.counters["vertices"] = static_cast<double>(ui.uploaded_vertices());
  }
};

void BM_GaugeFrame(benchmark::State& state) {
  GvBenchScene scene(PlotKind::Gauge, static_cast<std::size_t>(state.range(0)), 0);
  scene.run(state);
}

void BM_ValueFrame(benchmark::State& state) {
  GvBenchScene scene(PlotKind::Value, 4, static_cast<std::size_t>(state.range(0)));
  scene.run(state);
}

void BM_ValueFrameFiltered(benchmark::State& state) {
  GvBenchScene scene(PlotKind::Value, 4, 2, FilterMovingAverage{50.0});
  scene.run(state);
}

BENCHMARK(BM_GaugeFrame)
    ->Arg(1)
    ->Arg(4)
    ->Arg(9)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_ValueFrame)
    ->Arg(0)
    ->Arg(2)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_ValueFrameFiltered)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
