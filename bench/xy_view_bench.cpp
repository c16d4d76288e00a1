// Frames of one X/Y window of 10^5, 10^6 or 10^7 pairs drawn headless as the main window
// draws it, the pointer moving over the plot every frame (crosshair, nearest-sample search,
// the cursor following it, the readout).
//
//   BM_XyFrame/0/<ripple>/<pan>/<pairs>   the pairs as a line
//   BM_XyFrame/1/<ripple>/<pan>/<pairs>   the pairs as filled circle markers
//   ripple 0: a smooth figure; 1: the same figure with a fast ripple
//   pan 0: the pointer only hovers (the view stands still); 1: it drags the plot every frame
//   BM_XyFrameFloor/<markers>/<pan>       the same window over 1,000 pairs: the frame's cost
//                                         apart from the pairs, the floor of the ratios
//   BM_XyFramePastEdge/<pairs>            the line dragged farther than the pixels kept around
//                                         the view every frame, so every frame needs the
//                                         pairs streamed again (off the frame, by a job): the
//                                         worst frame of a long pan
//   BM_XyFrameStreamLanded/<pairs>        the frame that takes such a job's answer, the view
//                                         standing where the job streamed it (the wait for
//                                         the job is not timed); its peer is the hovered
//                                         BM_XyFrame/0/0/0/<pairs>
//
// A frame of 10^6 pairs must stay under 8 ms of CPU and, once warm, allocate nothing that
// grows with the pairs: counter alloc_bytes is what the frame asked the heap for, per frame.

#include <benchmark/benchmark.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "VexoFramework/context.h"
#include "VexoFramework/testing/headless.h"
#include "plot_model/common/plot_window.h"
#include "plot_view/common/plot_host.h"
#include "plot_view/xy/xy_line_coverage.h"
#include "plot_window_at_cursor.h"

namespace {

std::atomic<std::size_t> g_xy_bench_alloc_bytes{0};

}  // namespace

void* operator new(std::size_t size) {
  g_xy_bench_alloc_bytes.fetch_add(size, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return ::operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

using namespace vexo;

// X and Y trace a closed figure, smooth (a sample moves the point by about a third of a pixel,
// as slow channels logged fast do) or with a fast ripple (about two pixels a sample, as noisy
// accelerations do), so that the line crosses itself and the markers cover much of the plot.
Dataset xy_bench_session(bool ripple, std::size_t pairs) {
  const double a = ripple ? 0.05 : 0.0;
  Dataset ds;
  ds.time.resize(pairs);
  Channel x{.name = "lat_g"};
  Channel y{.name = "long_g"};
  x.values.resize(pairs);
  y.values.resize(pairs);
  for (std::size_t i = 0; i < pairs; ++i) {
    const double t = static_cast<double>(i) * 0.001;
    ds.time[i] = t;
    x.values[i] = 1.5 * std::sin(t * 0.7) + a * std::sin(t * 91.0);
    y.values[i] = 1.2 * std::cos(t * 1.3) + a * std::cos(t * 77.0);
  }
  ds.channels.push_back(std::move(x));
  ds.channels.push_back(std::move(y));
  return ds;
}

struct XyScene {
  fw::testing::HeadlessUi ui;
  Dataset data;
  PlotWindow window = new_plot_window(0, "xy", {}, YLayoutSharedAuto{});
  FrameContext context;
  double cursor = 0.0;

  XyScene(bool markers, bool ripple, std::size_t pairs) : data(xy_bench_session(ripple, pairs)) {
    ui.set_output(fw::testing::HeadlessUi::Output::Upload);
    window.kind = PlotKind::Xy;
    window.settings.xy.xy_points = markers;
    add_dropped_channel(window, data, 0);
    add_dropped_channel(window, data, 1);
    window.placement = PlotWindowPlacement{{10.0f, 10.0f}, true, {1200.0f, 760.0f}};
    for (int i = 0; i < 4; ++i) frame(0);
  }
  bool past_edge = false;

  void frame(int step) {
    // The pointer sweeps across the plot and back, 4 points a frame (held down: a pan), or
    // jumps back and forth by more than the plot's width, so that the view lands past the
    // pixels kept around the one streamed the frame before.
    const float dir = (step / 100) % 2 == 0 ? 1.0f : -1.0f;
    const float x = past_edge ? (step % 2 == 0 ? 380.0f : -920.0f)
                              : 300.0f + dir * static_cast<float>(step % 100) * 4.0f;
    ui.mouse_move({x, 380.0f});
    ui.frame([&] { bench::show_plot_window_at(window, context, data, cursor, {0, 0, 1280, 800}); });
  }
};

// How the timed frames are made: one after the other, or each after the job that the frame
// before started has woken the frame (untimed), at the view it streamed.
enum class XyBenchFrames { Back, AfterStream };

void xy_bench_run(benchmark::State& state, bool markers, bool ripple, bool pan, std::size_t pairs,
                  bool past_edge = false, XyBenchFrames frames_as = XyBenchFrames::Back) {
  XyScene scene(markers, ripple, pairs);
  int step = 0;
  for (int i = 0; i < 20; ++i) scene.frame(step++);  // warm: every buffer at its size
  if (pan) {
    // Zoomed in first, so that the line still crosses the views it is dragged between.
    for (int i = 0; i < 6 && past_edge; ++i) {
      scene.ui.wheel(1.0f);
      scene.frame(step);
    }
    scene.ui.mouse_down(0);
    scene.frame(step++);
    scene.past_edge = past_edge;
    for (int i = 0; i < 4 && past_edge; ++i) scene.frame(step++);
  }
  const auto streams = [&scene] {
    const auto& covers = scene.window.view_caches.xy_view.covers;
    return covers && !covers->lines.empty() ? covers->lines[0].streams : 0;
  };
  const std::uint64_t streams_before = streams();
  const std::size_t before = g_xy_bench_alloc_bytes.load();
  int frames = 0;
  for (auto _ : state) {
    if (frames_as == XyBenchFrames::AfterStream) {
      state.PauseTiming();
      scene.frame(step++);
      const auto waker = fw::context().waker;
      for (int i = 0; i < 20'000 && !waker->take(); ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      state.ResumeTiming();
      scene.frame(step - 1);  // the pointer stays: the view is the one streamed
    } else {
      scene.frame(step++);
    }
    ++frames;
  }
  const std::size_t bytes = g_xy_bench_alloc_bytes.load() - before;
  state.counters["streams_per_frame"] =
      static_cast<double>(streams() - streams_before) / static_cast<double>(frames);
  state.counters["alloc_bytes"] = static_cast<double>(bytes) / static_cast<double>(frames);
  state.counters["pairs"] = static_cast<double>(pairs);
  state.counters["vertices"] = static_cast<double>(scene.ui.uploaded_vertices());
}

void BM_XyFrame(benchmark::State& state) {
  xy_bench_run(state, state.range(0) == 1, state.range(1) == 1, state.range(2) == 1,
               static_cast<std::size_t>(state.range(3)));
}
void BM_XyFrameFloor(benchmark::State& state) {
  xy_bench_run(state, state.range(0) == 1, false, state.range(1) == 1, 1'000);
}
void BM_XyFramePastEdge(benchmark::State& state) {
  xy_bench_run(state, false, false, true, static_cast<std::size_t>(state.range(0)), true);
}
void BM_XyFrameStreamLanded(benchmark::State& state) {
  xy_bench_run(state, false, false, true, static_cast<std::size_t>(state.range(0)), true,
               XyBenchFrames::AfterStream);
}

BENCHMARK(BM_XyFrame)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}, {100'000, 1'000'000, 10'000'000}})
    ->ArgNames({"markers", "ripple", "pan", "pairs"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
// The pans past the kept pixels, over 10^6 and 10^7 pairs.
void past_edge_runs(benchmark::internal::Benchmark* b) {
  b->ArgsProduct({{1'000'000, 10'000'000}})
      ->ArgNames({"pairs"})
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MeasureProcessCPUTime();
}
BENCHMARK(BM_XyFramePastEdge)->Apply(past_edge_runs)->MinTime(3.0);
// A fixed count: the untimed waits for the streams would make a minimum time take minutes.
BENCHMARK(BM_XyFrameStreamLanded)->Apply(past_edge_runs)->Iterations(40);
BENCHMARK(BM_XyFrameFloor)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"markers", "pan"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace

// As in the time windows' frame benchmark: large buffers stay with the process between frames,
// as a renderer's do, rather than going back to the system and faulting in again.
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
