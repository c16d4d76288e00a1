// Frames of one histogram window of 8 curves over 10^7 samples each, drawn headless as the
// main window draws it.
//
//   BM_HistogramFrame/0/<overlay>   steady frames: the distributions are cached, nothing is
//                                   counted; only the bars, labels and cursor lookups are drawn
//   BM_HistogramFrame/1/<overlay>   every frame the zoomed period moves (the time windows
//                                   zoomed or panned): all 8 curves are counted again over
//                                   8·10^6 samples each
//   BM_HistogramFrame/2/<overlay>   every frame following is switched: all 8 curves are
//                                   counted again, alternately over the whole 10^7 samples
//   overlay 0: stacked bands; 1: overlaid
//
// Goals: a steady frame under 1 ms of CPU, a frame that counts again under 50 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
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

constexpr std::size_t kHistBenchSamples = 10'000'000;
constexpr std::size_t kHistBenchCurves = 8;
constexpr double kHistBenchDt = 0.001;  // 1 kHz: 10^4 s of recording

// Eight channels of differing shapes (slow waves with a ripple, a few missing samples), so
// that the bins fill unevenly as real channels do.
const Dataset& hist_bench_session() {
  static const Dataset ds = [] {
    Dataset d;
    d.time.resize(kHistBenchSamples);
    for (std::size_t i = 0; i < kHistBenchSamples; ++i)
      d.time[i] = static_cast<double>(i) * kHistBenchDt;
    for (std::size_t c = 0; c < kHistBenchCurves; ++c) {
      Channel ch;
      ch.name = "channel_" + std::to_string(c);
      ch.values.resize(kHistBenchSamples);
      const double f = 0.01 * static_cast<double>(c + 1);
      for (std::size_t i = 0; i < kHistBenchSamples; ++i) {
        const double t = d.time[i];
        ch.values[i] =
            (i % 9973 == 0) ? std::nan("") : 100.0 * std::sin(f * t) + 7.0 * std::sin(37.0 * t + c);
      }
      d.channels.push_back(std::move(ch));
    }
    return d;
  }();
  return ds;
}

struct HistogramScene {
  fw::testing::HeadlessUi ui;
  const Dataset& data = hist_bench_session();
  PlotWindow window = new_plot_window(0, "hist", {}, YLayoutSharedAuto{});
  FrameContext context;
  double cursor = 4321.0;

  explicit HistogramScene(bool overlay) {
    ui.set_output(fw::testing::HeadlessUi::Output::Upload);
    window.kind = PlotKind::Histogram;
    window.settings.hist.hist_overlay = overlay;
    window.settings.hist.hist_bins = 200;
    context.shared_range = XRange{1000.0, 9000.0};
    for (std::size_t c = 0; c < kHistBenchCurves; ++c) add_dropped_channel(window, data, c);
    window.placement = PlotWindowPlacement{{10.0f, 10.0f}, true, {1200.0f, 760.0f}};
    for (int i = 0; i < 4; ++i) frame();
  }
  void frame() {
    ui.frame([&] { bench::show_plot_window_at(window, context, data, cursor, {0, 0, 1280, 800}); });
  }
};

void BM_HistogramFrame(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  HistogramScene scene(state.range(1) == 1);
  std::size_t recounted = 0;
  std::size_t step = 0;
  for (auto _ : state) {
    ++step;
    if (mode == 1) {
      // A pan of a second or two each frame, as a drag of the time windows gives.
      const double lo = 1000.0 + static_cast<double>(step % 100) * 1.5;
      scene.context.shared_range = XRange{lo, lo + 8000.0};
    } else if (mode == 2) {
      scene.window.settings.hist.hist_follow = !scene.window.settings.hist.hist_follow;
    }
    scene.cursor = 1000.0 + static_cast<double>(step % 5000);
    // The recount happens inside the view; count it from the records' keys afterwards.
    const double start_key = scene.window.view_caches.hist_caches[0].period_start;
    scene.frame();
    if (scene.window.view_caches.hist_caches[0].period_start != start_key) ++recounted;
  }
  state.counters["recounted_frames"] =
      static_cast<double>(recounted) / static_cast<double>(std::max<std::size_t>(step, 1));
  state.counters["vertices"] = static_cast<double>(scene.ui.uploaded_vertices());
}

BENCHMARK(BM_HistogramFrame)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
