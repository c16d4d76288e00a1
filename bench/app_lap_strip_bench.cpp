// One headless frame of the lap strip in its panel (inputs, cards, requests) over a session of
// 500 laps of three sectors, against the same step over a single lap in the same run: what
// the strip costs per frame, and how much of it grows with the number of laps. The goal is
// a 500-lap frame under 1 ms.
#include <benchmark/benchmark.h>

#include <cmath>

#include "VexoFramework/panels.h"
#include "VexoFramework/testing/headless.h"
#include "app/laps/lap_strip_step.h"
#include "session/laps/lap_strip_model.h"
#include "session/laps/lap_summary.h"
#include "session/shell/app_state.h"
#include "session/shell/shell_helpers.h"

namespace {

using namespace vexo;

AppState session_of(std::size_t laps) {
  AppState s;
  double t = 0.0;
  for (std::size_t i = 0; i < laps; ++i) {
    const double a = 28.0 + 0.7 * std::sin(0.37 * static_cast<double>(i));
    const double b = 35.0 + 0.9 * std::cos(0.23 * static_cast<double>(i));
    const double c = 21.0 + 0.5 * std::sin(0.11 * static_cast<double>(i) + 1.0);
    s.loaded.session_laps.push_back(Lap{i + 1, t, t + a + b + c, false});
    s.loaded.sector_times.push_back({a, b, c});
    s.loaded.lap_speeds.push_back(180.0 + std::fmod(static_cast<double>(i) * 7.3, 25.0));
    t += a + b + c;
  }
  s.loaded.cursor_time = t / 2;
  s.loaded.selected_lap = laps / 2;
  return s;
}

void BM_LapStripFrame(benchmark::State& bench) {
  fw::testing::HeadlessUi ui;
  ui.set_output(fw::testing::HeadlessUi::Output::Upload);
  AppState state = session_of(static_cast<std::size_t>(bench.range(0)));
  const auto body = [&] {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    fw::PanelStack panels(ImRect(vp->WorkPos, vp->WorkPos + vp->WorkSize));
    panels.bottom("lap_bar", fw::PanelStyle{.min_size = 20, .margins = {8, 8, 6, 6}}, [&] {
      lap_strip_contents(state.loaded, state.compare, state.view, state.analysis);
    });
  };
  ui.frames(8, body);  // fonts baked, heights measured
  for (auto _ : bench) ui.frame(body);
  bench.counters["laps"] = static_cast<double>(bench.range(0));
}
BENCHMARK(BM_LapStripFrame)->Arg(1)->Arg(500)->Unit(benchmark::kMicrosecond);

// The 500 summaries of a frame, with the fastest lap found once for all of them, and found
// again for each summary (a scan of every lap per card, as summaries did before).
void BM_LapSummaries(benchmark::State& bench, bool fastest_per_card) {
  const AppState state = session_of(500);
  const auto& laps = state.loaded.session_laps;
  const auto& sectors = state.loaded.sector_times;
  const double min_lap_s = state.analysis.lap_config.min_lap_s;
  const SectorBests bests = sector_bests(laps, sectors, min_lap_s);
  for (auto _ : bench) {
    const auto once = fastest_counting_lap(laps, laps.size(), min_lap_s);
    for (std::size_t i = 0; i < laps.size(); ++i) {
      const auto fastest =
          fastest_per_card ? fastest_counting_lap(laps, laps.size(), min_lap_s) : once;
      benchmark::DoNotOptimize(format_lap_summary(i, laps, sectors, state.loaded.lap_speeds, 250,
                                                  fastest, bests.best, min_lap_s, false, true));
    }
  }
}
BENCHMARK_CAPTURE(BM_LapSummaries, fastest_once, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LapSummaries, fastest_per_card, true)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
