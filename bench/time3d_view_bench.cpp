// Frames of one Time window drawn as 3D planes, headless as the main window draws it: 8 curves
// of 10^6 samples each. Nothing is kept between frames, so every frame finds each curve's
// period by bisection, walks at most 715 of its samples, and reads its value at the cursor.
//
//   BM_Time3dFrame/0  the whole recording, the cursor moving every frame
//   BM_Time3dFrame/1  a linked zoom on a tenth of it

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

constexpr std::size_t kTime3dSamples = 1'000'000;
constexpr std::size_t kTime3dCurves = 8;

// 10^6 samples at 100 Hz; channel k a wave of its own period and offset.
Dataset time3d_bench_session() {
  Dataset ds;
  ds.time.resize(kTime3dSamples);
  for (std::size_t i = 0; i < kTime3dSamples; ++i) ds.time[i] = static_cast<double>(i) * 0.01;
  for (std::size_t k = 0; k < kTime3dCurves; ++k) {
    Channel ch{.name = "ch" + std::to_string(k)};
    ch.values.resize(kTime3dSamples);
    const double period = 7.0 + 3.0 * static_cast<double>(k);
    for (std::size_t i = 0; i < kTime3dSamples; ++i)
      ch.values[i] = 10.0 * static_cast<double>(k) + 5.0 * std::sin(ds.time[i] / period);
    ds.channels.push_back(std::move(ch));
  }
  return ds;
}

struct Time3dBenchScene {
  fw::testing::HeadlessUi ui;
  Dataset data = time3d_bench_session();
  PlotWindow window = new_plot_window(0, "3d", {}, YLayoutSharedAuto{});
  double cursor = 0.0;
  FrameContext context;

  explicit Time3dBenchScene(bool zoomed) {
    ui.set_output(fw::testing::HeadlessUi::Output::Upload);
    window.settings.time3d.fx3d = true;
    window.ref_time = 100.0;
    for (std::size_t k = 0; k < kTime3dCurves; ++k) add_dropped_channel(window, data, k);
    if (zoomed) context.shared_range = XRange{2000.0, 3000.0};
    window.placement = PlotWindowPlacement{{10.0f, 10.0f}, true, {1200.0f, 760.0f}};
    for (int i = 0; i < 4; ++i) frame(0);
  }
  void frame(int step) {
    cursor = 2000.0 + 0.37 * static_cast<double>(step % 2000);
    ui.mouse_move({300.0f + static_cast<float>(step % 100) * 4.0f, 380.0f});
    ui.frame([&] { bench::show_plot_window_at(window, context, data, cursor, {0, 0, 1280, 800}); });
  }
};

void BM_Time3dFrame(benchmark::State& state) {
  Time3dBenchScene scene(state.range(0) == 1);
  int step = 0;
  for (int i = 0; i < 20; ++i) scene.frame(step++);
  for (auto _ : state) scene.frame(step++);
  state.counters["samples"] = static_cast<double>(kTime3dSamples * kTime3dCurves);
  state.counters["vertices"] = static_cast<double>(scene.ui.uploaded_vertices());
}
BENCHMARK(BM_Time3dFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
