// Frames of one lap report or lap trend window drawn headless as the main window draws it:
// 8 curves over 10^7 samples cut into 30 laps.
//
//   BM_ReportSteady/<kind>     the per-lap statistics cached: the pointer moves over the view
//   BM_ReportRecompute/<kind>  every frame a lap bound moves, so every curve is scanned again
//   kind 0: the lap report; 1: the lap trend
//
// A steady frame must stay under 1 ms of CPU, a frame that recomputes under 50 ms.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "VexoFramework/testing/headless.h"
#include "plot_model/common/plot_window.h"
#include "plot_view/common/plot_host.h"
#include "plot_window_at_cursor.h"

namespace {

using namespace vexo;

constexpr std::size_t kReportSamples = 10'000'000;
constexpr std::size_t kReportCurves = 8;
constexpr std::size_t kReportLaps = 30;

// 10^7 samples at 100 Hz; channel k a wave of its own period and offset.
Dataset report_bench_session() {
  Dataset ds;
  ds.time.resize(kReportSamples);
  for (std::size_t i = 0; i < kReportSamples; ++i) ds.time[i] = static_cast<double>(i) * 0.01;
  for (std::size_t k = 0; k < kReportCurves; ++k) {
    Channel ch{.name = "ch" + std::to_string(k)};
    ch.values.resize(kReportSamples);
    const double period = 37.0 + 11.0 * static_cast<double>(k);
    for (std::size_t i = 0; i < kReportSamples; ++i)
      ch.values[i] = 50.0 * static_cast<double>(k) + 20.0 * std::sin(ds.time[i] / period);
    ds.channels.push_back(std::move(ch));
  }
  return ds;
}

struct ReportScene {
  fw::testing::HeadlessUi ui;
  Dataset data = report_bench_session();
  PlotWindow window = new_plot_window(0, "report", {}, YLayoutSharedAuto{});
  double cursor = 0.0;
  std::vector<Lap> laps;
  std::vector<std::vector<double>> sectors;
  FrameContext context;

  explicit ReportScene(PlotKind kind) {
    ui.set_output(fw::testing::HeadlessUi::Output::Upload);
    window.kind = kind;
    for (std::size_t k = 0; k < kReportCurves; ++k) add_dropped_channel(window, data, k);
    const double span = data.time.back() / static_cast<double>(kReportLaps);
    for (std::size_t i = 0; i < kReportLaps; ++i) {
      const double start = span * static_cast<double>(i);
      laps.push_back({i + 1, start, start + span, false});
      sectors.push_back({span * 0.3, span * 0.3, span * 0.4});
    }
    window.placement = PlotWindowPlacement{{10.0f, 10.0f}, true, {1200.0f, 760.0f}};
    for (int i = 0; i < 4; ++i) frame(0);
  }
  void frame(int step) {
    // The pointer sweeps across the view and back, 4 points a frame.
    const float dir = (step / 100) % 2 == 0 ? 1.0f : -1.0f;
    ui.mouse_move({300.0f + dir * static_cast<float>(step % 100) * 4.0f, 380.0f});
    context.laps = laps;
    context.sector_durations = sectors;
    ui.frame([&] { bench::show_plot_window_at(window, context, data, cursor, {0, 0, 1280, 800}); });
  }
};

PlotKind report_bench_kind(const benchmark::State& state) {
  return state.range(0) == 0 ? PlotKind::LapReport : PlotKind::Trend;
}

void BM_ReportSteady(benchmark::State& state) {
  ReportScene scene(report_bench_kind(state));
  int step = 0;
  for (int i = 0; i < 20; ++i) scene.frame(step++);
  for (auto _ : state) scene.frame(step++);
  state.counters["samples"] = static_cast<double>(kReportSamples * kReportCurves);
}

void BM_ReportRecompute(benchmark::State& state) {
  ReportScene scene(report_bench_kind(state));
  int step = 0;
  for (int i = 0; i < 4; ++i) scene.frame(step++);
  for (auto _ : state) {
    // The first split moves back and forth by a millisecond: new laps, the same work.
    const double shift = step % 2 == 0 ? 0.001 : -0.001;
    scene.laps[0].end += shift;
    scene.laps[1].start += shift;
    scene.frame(step++);
  }
  state.counters["samples"] = static_cast<double>(kReportSamples * kReportCurves);
}

// Both kinds, in milliseconds of the whole process's CPU (the scan runs on several threads).
void report_bench_setup(benchmark::internal::Benchmark* b) {
  b->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
  b->MeasureProcessCPUTime();
}

BENCHMARK(BM_ReportSteady)->Apply(report_bench_setup);
BENCHMARK(BM_ReportRecompute)->Apply(report_bench_setup);

}  // namespace

BENCHMARK_MAIN();
