// An idle frame of the main window, headless: a session of 1,000 channels, 10 tabs and 20
// time windows on the active tab, nothing touched. What the frame costs when the user does
// nothing but the window is being redrawn.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "VexoFramework/testing/headless.h"
#include "app/app_update.h"
#include "app/session_install.h"
#include "app/tabs.h"
#include "plot_window/plot_window.h"

namespace {

vexo::Dataset big_session(std::size_t channels, std::size_t samples) {
  vexo::Dataset ds;
  ds.source = "bench";
  for (std::size_t i = 0; i < samples; ++i) ds.time.push_back(static_cast<double>(i) * 0.01);
  for (std::size_t c = 0; c < channels; ++c) {
    vexo::Channel ch;
    ch.name = "channel_" + std::to_string(c);
    ch.values.resize(samples);
    for (std::size_t i = 0; i < samples; ++i) ch.values[i] = std::sin(0.001 * static_cast<double>(i * (c + 1)));
    ds.channels.push_back(std::move(ch));
  }
  return ds;
}

void BM_IdleFrame(benchmark::State& st) {
  const auto home = std::filesystem::temp_directory_path() / "vexo_bench_home";
  std::filesystem::create_directories(home);
  setenv("HOME", home.c_str(), 1);
  unsetenv("USERPROFILE");
  vexo::fw::testing::HeadlessUi ui;
  vexo::AppState s;
  s.view.tabs.push_back(vexo::new_panel_tab("Panneau 1"));
  vexo::install_session(s, big_session(1000, 20'000), std::nullopt);
  for (int t = 1; t < 10; ++t) vexo::apply_tab_requests(s.view, vexo::TabRequests{.add_tab = true});
  vexo::apply_tab_requests(s.view, vexo::TabRequests{.switch_to = 0});
  for (std::uint64_t id = 1; id <= 20; ++id) {
    std::vector<vexo::PlotCurve> curves;
    for (std::size_t c = 0; c < 2; ++c) {
      curves.push_back(vexo::new_plot_curve((id * 7 + c) % 1000, {}, *s.loaded.session));
    }
    auto w = vexo::new_plot_window(id, "W" + std::to_string(id), std::move(curves), vexo::YLayoutSharedAuto{});
    w.view_start = 0;
    w.view_end = 200;
    s.view.windows.push_back(std::move(w));
  }
  ui.frames(5, [&] { vexo::app_update(s); });  // caches warm
  for (auto _ : st) {
    ui.frame([&] { vexo::app_update(s); });
  }
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
