// The XYZ plot: frames of a warm window at the most points a build keeps, drawn headless as
// the main window draws it, and the rebuild of the points from 10^7 samples.
//
//   BM_XyzFrame/<z>/<connect>   119,999 cached points projected and painted every frame, the
//                               cursor ring moving; z 0: two curves (flat colour), 1: three
//                               (heat colours and the scale); connect 1 joins the points
//   BM_XyzRebuild/<z base>      the points built from 10^7 samples per axis, strided to 62,500;
//                               z base 0: every axis on the session's time base (Y and Z read
//                               in place), 1: Y and Z on time bases of their own (interpolated
//                               at the visited X stamps)
//
// Goals: a frame within a few milliseconds of CPU; a rebuild well under a frame's worth of
// the other views' recounts (tens of milliseconds).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "VexoFramework/testing/headless.h"
#include "base/samples.h"
#include "plot_model/common/plot_window.h"
#include "plot_model/views3d/xyz_model.h"
#include "plot_view/common/plot_host.h"
#include "plot_window_at_cursor.h"

namespace {

using namespace vexo;

// Three channels of a lap-like loop: x and y go round, z rises and falls.
Dataset xyz_bench_session(std::size_t n, bool own_bases) {
  Dataset d;
  d.time.resize(n);
  for (std::size_t i = 0; i < n; ++i) d.time[i] = static_cast<double>(i) * 0.001;
  for (int c = 0; c < 3; ++c) {
    Channel ch;
    ch.name = "axis_" + std::to_string(c);
    ch.values.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      const double t = d.time[i];
      ch.values[i] = c == 0   ? std::cos(0.05 * t) + 0.1 * std::sin(3.0 * t)
                     : c == 1 ? std::sin(0.05 * t)
                              : 20.0 * std::sin(0.7 * t) * std::cos(0.011 * t);
    }
    // A time base of its own, a little offset and at its own step, as a second logger gives.
    if (own_bases && c > 0) {
      vexo::Samples t(n);
      for (std::size_t i = 0; i < n; ++i) t[i] = 0.0005 + static_cast<double>(i) * 0.00099;
      ch.time = std::move(t);
    }
    d.channels.push_back(std::move(ch));
  }
  return d;
}

struct XyzScene {
  fw::testing::HeadlessUi ui;
  Dataset data;
  PlotWindow window = new_plot_window(0, "xyz", {}, YLayoutOverlay{});
  FrameContext context;
  double cursor = 10.0;

  XyzScene(bool with_z, bool connect) : data(xyz_bench_session(119'999, false)) {
    ui.set_output(fw::testing::HeadlessUi::Output::Upload);
    window.kind = PlotKind::Xyz;
    window.settings.xyz.xyz_connect = connect;
    add_dropped_channel(window, data, 0);
    add_dropped_channel(window, data, 1);
    if (with_z) add_dropped_channel(window, data, 2);
    window.placement = PlotWindowPlacement{{10.0f, 10.0f}, true, {1200.0f, 760.0f}};
    for (int i = 0; i < 4; ++i) frame();
  }
  void frame() {
    ui.frame([&] { bench::show_plot_window_at(window, context, data, cursor, {0, 0, 1280, 800}); });
  }
};

void BM_XyzFrame(benchmark::State& state) {
  XyzScene scene(state.range(0) == 1, state.range(1) == 1);
  std::size_t step = 0;
  for (auto _ : state) {
    ++step;
    scene.cursor = static_cast<double>(step % 110);
    scene.frame();
  }
  const auto& cache = scene.window.view_caches.xyz;
  state.counters["points"] = cache ? static_cast<double>(cache->points.size()) : 0.0;
  state.counters["vertices"] = static_cast<double>(scene.ui.uploaded_vertices());
}

BENCHMARK(BM_XyzFrame)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_XyzRebuild(benchmark::State& state) {
  const Dataset data = xyz_bench_session(10'000'000, state.range(0) == 1);
  PlotWindow window = new_plot_window(0, "xyz", {}, YLayoutOverlay{});
  window.kind = PlotKind::Xyz;
  window.xy_x_curves.push_back(new_plot_curve(0, {}, data));
  window.curves.push_back(new_plot_curve(1, {}, data));
  window.curves.push_back(new_plot_curve(2, {}, data));
  for (auto _ : state) {
    window.view_caches.xyz.reset();
    refresh_xyz_cache(window, FrameContext{}, data);
    benchmark::DoNotOptimize(window.view_caches.xyz->points.data());
  }
  state.counters["points"] = static_cast<double>(window.view_caches.xyz->points.size());
}

BENCHMARK(BM_XyzRebuild)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
