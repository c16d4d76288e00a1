// The fusion run as the frame makes it, which is the pause a user sees after each change in
// the dock: the mode over a 10^5-sample session (17 minutes at 100 Hz), then the channel step
// that installs its channels, binds the curves of 20 plot windows again and refits their
// scales.
#include <benchmark/benchmark.h>

#include <utility>

#include "analysis/fusion_setup.h"
#include "fusion_drive.h"
#include "session/channel_panel/channel_changes.h"
#include "session/fusion/fusion_run.h"
#include "session/shell/app_state.h"
#include "session/shell/channel_change_targets.h"

namespace {

using namespace vexo;

void BM_FusionRun(benchmark::State& bench, FusionMode mode) {
  AppState state{WindowKinds{}};
  state.loaded.session = bench::fusion_drive(100'000);
  FusionConfig config = find_imu_channels(*state.loaded.session);
  config.mode = mode;
  state.analysis.fusion = config;
  // A first run makes the fused channels the windows show.
  const auto run = [&] {
    state.analysis.fusion_dock.run_requested = true;
    run_fusion(state.analysis.fusion_dock, state.analysis.fusion, state.loaded);
    apply_channel_changes(channel_change_targets(state),
                          std::exchange(state.loaded.channel_changes, {}));
  };
  run();
  const Dataset& ds = *state.loaded.session;
  for (std::size_t w = 0; w < 20; ++w) {
    std::vector<PlotCurve> curves;
    const std::size_t picks[] = {w % 11, ds.channels.size() - 1 - w % 3, ds.channels.size() - 4};
    for (std::size_t c : picks) curves.push_back(new_plot_curve(c, {}, ds));
    state.view.windows.push_back(
        new_plot_window(w + 1, "w", std::move(curves), YLayoutSharedFixed{}));
  }
  for (auto _ : bench) run();
  bench.counters["samples"] = 100'000;
  bench.counters["fused_channels"] =
      static_cast<double>(state.loaded.session->channels.size() - 11);
}

BENCHMARK_CAPTURE(BM_FusionRun, orientation, FusionMode::Orientation)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FusionRun, navigation, FusionMode::Navigation)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FusionRun, mono_antenna, FusionMode::MonoAntenna)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
