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
//   BM_TimeWindowsLoggerFrame/<log10 samples>          channels as loggers give them: six of
//                                                      the eight carry a calibration of scale
//                                                      1 and offset 0 with a unit, two a real
//                                                      one (MoTeC, VBOX and camera files)
//   BM_TimeWindowsMemory/<log10 samples>/<logger>      the pan frames of the first scene (1:
//                                                      of the logger's), built once; counter
//                                                      peak_ratio: resident memory the scene
//                                                      and its frames added, over the bytes of
//                                                      the samples. 10^8 (7.2 GB of samples,
//                                                      about 10 GB in all) runs only with
//                                                      VEXO_BENCH_1E8=1 set.
//
// The cost of a frame must follow the pixels and the curves, not the samples: the 10^7 frame
// should cost at most 1.5 times the 10^5 one, and stay under 8 ms. The plot path should hold
// at most 1.5 times the samples' bytes.

#include <benchmark/benchmark.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "VexoFramework/testing/headless.h"
#include "peak_memory.h"
#include "plot_model/common/plot_window.h"
#include "plot_model/time/curve_decimation.h"
#include "plot_model/time/decimation_share.h"
#include "plot_view/common/plot_host.h"
#include "plot_window_at_cursor.h"

namespace {

using namespace vexo;

constexpr double kDuration = 10'000.0;  // s
constexpr std::size_t kChannels = 8;
constexpr std::size_t kWindows = 4;

// Which channels the windows show.
enum class Channels {
  Shared,        // the same eight in every window
  OwnPerWindow,  // eight of its own in each window
  Logger,        // the same eight, with calibrations as loggers write them
};

Dataset make_session(std::size_t n, std::size_t channels, bool logger_calibrations) {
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
    if (logger_calibrations) {
      // Most channels only carry their unit; a temperature and a pressure are scaled.
      ch.cal = c % 4 == 3 ? ChannelCal{0.1, -40.0, "°C"} : ChannelCal{1.0, 0.0, "km/h"};
    }
    ds.channels.push_back(std::move(ch));
  }
  prefer_large_pages_for_samples(ds);  // as the installation of a session does
  return ds;
}

std::size_t samples_bytes(const Dataset& ds) {
  std::size_t bytes = ds.time.size() * sizeof(double);
  for (const Channel& ch : ds.channels) bytes += ch.values.size() * sizeof(double);
  return bytes;
}

struct Scene {
  fw::testing::HeadlessUi ui;
  Dataset data;
  std::vector<PlotWindow> windows;
  DecimationShare share;
  double cursor = kDuration * 0.5;

  Scene(std::size_t samples, Channels channels)
      : data(make_session(samples,
                          channels == Channels::OwnPerWindow ? kChannels * kWindows : kChannels,
                          channels == Channels::Logger)) {
    const bool own_channels = channels == Channels::OwnPerWindow;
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
  FrameContext context;

  // What the main window does each frame with its floating time windows.
  void frame() {
    share.clear();
    for (auto& w : windows) stale += plot_cache_stale(w, data);
    decimate_stale_windows(windows, data, &share);
    ui.frame([&] {
      for (PlotWindow& w : windows)
        bench::show_plot_window_at(w, context, data, cursor, {0, 0, 1280, 800}, &share);
    });
  }
};

void pan(Scene& scene, int step) {
  // Pan: the held pointer moves 3 points a frame, turning back every 20 frames; the wheel
  // zooms in and out by a fifth of a notch in turn, so the view stays about the same.
  const float dir = (step / 20) % 2 == 0 ? 1.0f : -1.0f;
  const ImVec2 at{300.0f + dir * static_cast<float>(step % 20) * 3.0f, 200.0f};
  scene.ui.mouse_move(at);
  scene.ui.wheel(step % 2 == 0 ? 0.2f : -0.2f);
  scene.frame();
}

std::size_t samples_of(const benchmark::State& state) {
  return static_cast<std::size_t>(std::pow(10.0, static_cast<double>(state.range(0))));
}

void pan_frames(benchmark::State& state, Channels channels) {
  const std::size_t samples = samples_of(state);
  Scene scene(samples, channels);
  int step = 0;
  for (auto _ : state) pan(scene, step++);
  const PlotWindow& w = scene.windows[0];
  // Windows the pass found stale per frame: about none, the view decimates what it draws.
  state.counters["stale"] = static_cast<double>(scene.stale) / static_cast<double>(step);
  state.counters["view_s"] = w.view_end - w.view_start;
  state.counters["samples_in_view"] =
      (w.view_end - w.view_start) / kDuration * static_cast<double>(samples);
}
void BM_TimeWindowsFrame(benchmark::State& state) {
  pan_frames(state, Channels::Shared);
}
void BM_TimeWindowsOwnChannelsFrame(benchmark::State& state) {
  pan_frames(state, Channels::OwnPerWindow);
}
void BM_TimeWindowsLoggerFrame(benchmark::State& state) {
  pan_frames(state, Channels::Logger);
}
// Wall time, and the CPU time of every thread of the process (the decimation of a large
// view may run on several).
void pan_settings(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime()->MeasureProcessCPUTime();
}
BENCHMARK(BM_TimeWindowsFrame)->Arg(5)->Arg(6)->Arg(7)->Apply(pan_settings);
BENCHMARK(BM_TimeWindowsOwnChannelsFrame)->Arg(5)->Arg(7)->Apply(pan_settings);
BENCHMARK(BM_TimeWindowsLoggerFrame)->Arg(5)->Arg(7)->Apply(pan_settings);

// Resident memory of the scene: the session's samples, what the curves keep (displayed
// values, pyramids, points) and the frames' own. The pan frames decimate on the pass's threads
// and in the views, as in use. Fresh memory: the peak is reset just before the session is
// made, and what the process already held is not counted.
void BM_TimeWindowsMemory(benchmark::State& state) {
  const std::size_t samples = samples_of(state);
  const std::uint64_t before = bench::current_rss();
  bench::reset_peak_rss();
  Scene scene(samples, state.range(1) == 0 ? Channels::Shared : Channels::Logger);
  int step = 0;
  for (auto _ : state) pan(scene, step++);
  const std::uint64_t added = bench::peak_rss() - before;
  const auto bytes = static_cast<double>(samples_bytes(scene.data));
  state.counters["peak_ratio"] = static_cast<double>(added) / bytes;
  state.counters["peak_GB"] = static_cast<double>(added) / 1e9;
  state.counters["samples_GB"] = bytes / 1e9;
}

// The same scene with nothing moving: what a frame costs when no cache is stale.
void BM_TimeWindowsIdleFrame(benchmark::State& state) {
  const std::size_t samples = samples_of(state);
  Scene scene(samples, Channels::Shared);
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
  // The scene is built once per size: a fixed count of frames, no repetitions.
  auto* memory = benchmark::RegisterBenchmark("BM_TimeWindowsMemory", BM_TimeWindowsMemory)
                     ->Args({7, 0})
                     ->Args({7, 1})
                     ->Iterations(200)
                     ->Unit(benchmark::kMillisecond);
  if (const char* large = std::getenv("VEXO_BENCH_1E8"); large && std::string_view(large) == "1")
    memory->Args({8, 0});
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
