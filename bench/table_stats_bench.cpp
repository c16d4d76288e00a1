// Frames of a numeric table and of a session summary over a session of 8 channels of 10^7
// samples (1 kHz for 10^4 s, 111 laps of about 90 s with three sectors), drawn headless as
// the main window draws them.
//
//   BM_TableFrame/0          the cursor stays: a steady frame of the 10^6-row table at 100 Hz
//   BM_TableFrame/1          the cursor jumps every frame: new rows, a scroll, new searches
//   BM_TableCopy             the clipboard text of the table, 200,000 cells
//   BM_SessionStatsFrame     a steady frame, the rows from the window's cache
//   BM_SessionStatsKeep      a frame after the keep threshold changed: the lap figures again
//   BM_SessionStatsLaps      a frame after the laps changed: the speed scan and the best lap's
//                            path again as well
//
// Goals: a steady frame under 1 ms of CPU; a recompute after a threshold change under 50 ms.

#include <benchmark/benchmark.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cmath>
#include <cstddef>
#include <vector>

#include "VexoFramework/testing/headless.h"
#include "plot_model/common/plot_window.h"
#include "plot_model/tables/table_model.h"
#include "plot_view/common/plot_host.h"
#include "plot_window_at_cursor.h"

namespace {

using namespace vexo;

constexpr std::size_t kTsSamples = 10'000'000;
constexpr double kTsDt = 0.001;
constexpr double kTsLap = 90.0;

// Speed, a position pair going round a 2 km circle once a lap, and five other channels.
Dataset ts_session() {
  Dataset ds;
  ds.time.resize(kTsSamples);
  const char* names[] = {"gps_speed_kmh", "gps_lat", "gps_lng", "rpm",
                         "throttle",      "brake",   "lat_g",   "long_g"};
  for (const char* n : names) {
    Channel ch;
    ch.name = n;
    ch.values.resize(kTsSamples);
    ds.channels.push_back(std::move(ch));
  }
  const double radius = 2000.0 / (2.0 * M_PI);
  for (std::size_t i = 0; i < kTsSamples; ++i) {
    const double t = static_cast<double>(i) * kTsDt;
    const double a = 2.0 * M_PI * t / kTsLap;
    ds.time[i] = t;
    ds.channels[0].values[i] = 80.0 + 40.0 * std::sin(a * 7.0);
    ds.channels[1].values[i] = -38.7 + radius * std::sin(a) / 111320.0;
    ds.channels[2].values[i] = 176.1 + radius * std::cos(a) / 111320.0 / 0.78;
    ds.channels[3].values[i] = 6000.0 + 2500.0 * std::sin(a * 11.0);
    ds.channels[4].values[i] = 50.0 + 50.0 * std::sin(a * 5.0);
    ds.channels[5].values[i] = std::fmax(0.0, std::sin(a * 5.0 + 2.0)) * 80.0;
    ds.channels[6].values[i] = 1.2 * std::sin(a * 9.0);
    ds.channels[7].values[i] = 0.8 * std::cos(a * 9.0);
  }
  return ds;
}

const Dataset& ts_shared_session() {
  static const Dataset session = ts_session();
  return session;
}

struct TsScene {
  fw::testing::HeadlessUi ui;
  const Dataset& data = ts_shared_session();
  PlotWindow window = new_plot_window(0, "bench", {}, YLayoutSharedAuto{});
  std::vector<Lap> laps;
  std::vector<std::vector<double>> sectors;
  FrameContext context;
  double cursor = 500.0;

  explicit TsScene(PlotKind kind) {
    ui.set_output(fw::testing::HeadlessUi::Output::Upload);
    window.kind = kind;
    window.settings.table.table_hz = 100.0;
    if (kind == PlotKind::Table) {
      for (std::size_t c = 0; c < data.channels.size(); ++c) add_dropped_channel(window, data, c);
    }
    for (double t = 0.0; t + kTsLap <= kTsSamples * kTsDt; t += kTsLap) {
      const double d = kTsLap + 0.7 * std::sin(t);  // laps a little apart
      laps.push_back(Lap{laps.size() + 1, t, t + d, false});
      sectors.push_back({d * 0.3, d * 0.33, d * 0.37});
    }
    window.placement = PlotWindowPlacement{{10.0f, 10.0f}, true, {1200.0f, 760.0f}};
    for (int i = 0; i < 4; ++i) frame();
  }
  void frame() {
    context.laps = laps;
    context.sector_durations = sectors;
    ui.frame([&] { bench::show_plot_window_at(window, context, data, cursor, {0, 0, 1280, 800}); });
  }
};

void BM_TableFrame(benchmark::State& state) {
  TsScene scene(PlotKind::Table);
  const bool jump = state.range(0) == 1;
  std::size_t step = 0;
  for (auto _ : state) {
    if (jump) scene.cursor = static_cast<double>((step++ * 7919) % 10000);
    scene.frame();
  }
  state.counters["rows"] = static_cast<double>(table_grid(scene.data.time, 100.0).rows);
}
BENCHMARK(BM_TableFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_TableCopy(benchmark::State& state) {
  TsScene scene(PlotKind::Table);
  const TableGrid grid = table_grid(scene.data.time, 100.0);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = table_clipboard_text(scene.window.curves, scene.data, grid);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TableCopy)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_SessionStatsFrame(benchmark::State& state) {
  TsScene scene(PlotKind::SessionStats);
  for (auto _ : state) scene.frame();
  const SessionStatsCache& cache = scene.window.view_caches.session_stats;
  state.counters["speed_scans"] = static_cast<double>(cache.speed_computations);
  state.counters["sheets"] = static_cast<double>(cache.sheet_computations);
}
BENCHMARK(BM_SessionStatsFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_SessionStatsKeep(benchmark::State& state) {
  TsScene scene(PlotKind::SessionStats);
  int k = 0;
  for (auto _ : state) {
    scene.window.settings.time.keep_pct = 101.0 + (k++ % 50);
    scene.frame();
  }
}
BENCHMARK(BM_SessionStatsKeep)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_SessionStatsLaps(benchmark::State& state) {
  TsScene scene(PlotKind::SessionStats);
  int k = 0;
  for (auto _ : state) {
    scene.laps.back().end += (k++ % 2 == 0) ? 0.5 : -0.5;
    scene.frame();
  }
}
BENCHMARK(BM_SessionStatsLaps)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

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
