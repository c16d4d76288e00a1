// Frames of four linked time windows of eight curves each, drawn headless as the main window
// draws them: the decimation pass over the stale windows, then every window, while the user
// pans one plot with the mouse and turns the wheel every frame.
//
//   BM_TimeWindowsFrame/<log10 samples per channel>   10^5 and 10^7 samples per curve over
//                                                      the same 10,000 s, 40 % of it in view
//   BM_TimeWindowsIdleFrame/<log10 samples>            the same frame with nothing moving
//   BM_TimeWindowsOwnChannelsFrame/<log10 samples>     each window shows eight channels of
//                                                      its own (32 in all): no window can
//                                                      take another's decimations
//
// The cost of a frame must follow the pixels and the curves, not the samples: the 10^7 frame
// should cost at most 1.5 times the 10^5 one, and stay under 8 ms.

#include <benchmark/benchmark.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "VexoFramework/testing/headless.h"
#include "plot_window/curve_decimation.h"
#include "plot_window/decimation_share.h"
#include "plot_window/plot_host.h"
#include "plot_window/plot_window.h"

namespace {

using namespace vexo;

constexpr double kDuration = 10'000.0;  // s
constexpr std::size_t kChannels = 8;
constexpr std::size_t kWindows = 4;

Dataset make_session(std::size_t n, std::size_t channels) {
  Dataset ds;
  ds.time.resize(n);
  const double dt = kDuration / static_cast<double>(n - 1);
  for (std::size_t i = 0; i < n; ++i) ds.time[i] = static_cast<double>(i) * dt;
  for (std::size_t c = 0; c < channels; ++c) {
    Channel ch;
    ch.name = "ch" + std::to_string(c);
    ch.values.resize(n);
    const double f = 0.01 * static_cast<double>(c + 1);
    for (std::size_t i = 0; i < n; ++i) {
      const double t = ds.time[i];
      // A slow wave with a fast ripple, so that every column has a real extent.
      ch.values[i] = 50.0 * std::sin(t * f) + 3.0 * std::sin(t * 37.0 + static_cast<double>(c));
    }
    ds.channels.push_back(std::move(ch));
  }
  prefer_large_pages_for_samples(ds);  // as the installation of a session does
  return ds;
}

struct Scene {
  fw::testing::HeadlessUi ui;
  Dataset data;
  std::vector<PlotWindow> windows;
  DecimationShare share;
  double cursor = kDuration * 0.5;

  Scene(std::size_t samples, bool own_channels)
      : data(make_session(samples, own_channels ? kChannels * kWindows : kChannels)) {
    // A renderer copies the vertex and index buffers once per frame; recording every
    // triangle for inspection, as tests do, would cost more than the frame itself.
    ui.set_output(fw::testing::HeadlessUi::Output::Upload);
    for (std::size_t k = 0; k < kWindows; ++k) {
      PlotWindow w = new_plot_window(k, "t", {}, YLayoutSharedAuto{});
      for (std::size_t c = 0; c < kChannels; ++c)
        add_dropped_channel(w, data, own_channels ? k * kChannels + c : c);
      const float x = 10.0f + 630.0f * static_cast<float>(k % 2);
      const float y = 10.0f + 395.0f * static_cast<float>(k / 2);
      w.placement = PlotWindowPlacement{{x, y}, true, {600.0f, 360.0f}};
      windows.push_back(std::move(w));
    }
    windows[0].pending_x_range = XRange{kDuration * 0.3, kDuration * 0.7};
    ui.mouse_move({300, 200});
    for (int i = 0; i < 4; ++i) frame();  // placements, first decimations, pyramids
    ui.mouse_down(0);
    frame();
  }

  std::size_t stale = 0;  // windows the pass found stale, over the frames run

  // What the main window does each frame with its floating time windows.
  void frame() {
    share.clear();
    for (auto& w : windows) stale += plot_cache_stale(w, data);
    decimate_stale_windows(windows, data, &share);
    ui.frame([&] {
      for (PlotWindow& w : windows)
        show_plot_window(w, data, cursor, {0, 0, 1280, 800}, {}, &share);
    });
  }
};

void pan_frames(benchmark::State& state, bool own_channels) {
  const auto samples =
      static_cast<std::size_t>(std::pow(10.0, static_cast<double>(state.range(0))));
  Scene scene(samples, own_channels);
  int step = 0;
  for (auto _ : state) {
    // Pan: the held pointer moves 3 points a frame, turning back every 20 frames; the wheel
    // zooms in and out by a fifth of a notch in turn, so the view stays about the same.
    const float dir = (step / 20) % 2 == 0 ? 1.0f : -1.0f;
    const ImVec2 at{300.0f + dir * static_cast<float>(step % 20) * 3.0f, 200.0f};
    scene.ui.mouse_move(at);
    scene.ui.wheel(step % 2 == 0 ? 0.2f : -0.2f);
    scene.frame();
    ++step;
  }
  const PlotWindow& w = scene.windows[0];
  // Windows the pass found stale per frame: about none, the view decimates what it draws.
  state.counters["stale"] = static_cast<double>(scene.stale) / static_cast<double>(step);
  state.counters["view_s"] = w.view_end - w.view_start;
  state.counters["samples_in_view"] =
      (w.view_end - w.view_start) / kDuration * static_cast<double>(samples);
}
void BM_TimeWindowsFrame(benchmark::State& state) {
  pan_frames(state, false);
}
void BM_TimeWindowsOwnChannelsFrame(benchmark::State& state) {
  pan_frames(state, true);
}
// Wall time, and the CPU time of every thread of the process (the decimation of a large
// view may run on several).
BENCHMARK(BM_TimeWindowsFrame)
    ->Arg(5)
    ->Arg(6)
    ->Arg(7)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(5.0)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

BENCHMARK(BM_TimeWindowsOwnChannelsFrame)
    ->Arg(5)
    ->Arg(7)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(5.0)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The same scene with nothing moving: what a frame costs when no cache is stale.
void BM_TimeWindowsIdleFrame(benchmark::State& state) {
  const auto samples =
      static_cast<std::size_t>(std::pow(10.0, static_cast<double>(state.range(0))));
  Scene scene(samples, false);
  scene.ui.mouse_up(0);
  scene.ui.mouse_move({-100, -100});
  scene.frame();
  scene.stale = 0;
  std::size_t frames = 0;
  for (auto _ : state) {
    scene.frame();
    ++frames;
  }
  state.counters["stale"] = static_cast<double>(scene.stale) / static_cast<double>(frames);
}
BENCHMARK(BM_TimeWindowsIdleFrame)->Arg(5)->Arg(7)->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace

// The headless harness copies every vertex of a frame into fresh vectors. Once the session's
// large arrays are mapped, glibc would hand those megabytes back to the system after each
// frame and fault them in again in the next, a cost of the harness that grows with the
// session rather than with the frame (a renderer reuses its buffers): keep them.
int main(int argc, char** argv) {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
