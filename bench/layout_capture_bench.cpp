// The per-frame cost of the automatic layout save while nothing changes: the capture of a
// large working layout (10 tabs of 30 windows of 10 curves each, over a session of 60
// channels), its compact JSON text and the comparison with the last written bytes.
//
//   BM_LayoutCapture         capture_layout alone
//   BM_LayoutSerialise       write_layout_config_compact of the captured record alone
//   BM_LayoutAutosaveFrame   the automatic save's text (capture into the kept record,
//                            the text with the kept texts of unchanged windows) and the
//                            comparison, as every idle frame runs them;
//                            counters: frame_ms (goal < 1), layout_bytes
//   BM_LayoutFullWriteFrame  its peer: the same frame writing every window again

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "plot_model/common/plot_window.h"
#include "session/layout/layout_autosave.h"
#include "session/layout/layout_capture.h"
#include "session/shell/app_state.h"
#include "session/view/tabs.h"
#include "settings/layout_config_json.h"

namespace {

constexpr std::size_t kTabs = 10;
constexpr std::size_t kWindowsPerTab = 30;
constexpr std::size_t kCurvesPerWindow = 10;
constexpr std::size_t kChannels = 60;
constexpr std::size_t kSamples = 2000;

std::vector<vexo::PlotWindow> bench_windows(const vexo::Dataset& ds, std::uint64_t& next_id) {
  std::vector<vexo::PlotWindow> windows;
  for (std::size_t w = 0; w < kWindowsPerTab; ++w) {
    std::vector<vexo::PlotCurve> curves;
    for (std::size_t c = 0; c < kCurvesPerWindow; ++c) {
      curves.push_back(vexo::new_plot_curve((w + c * 7) % kChannels, {}, ds));
    }
    const std::uint64_t id = next_id++;
    windows.push_back(vexo::new_plot_window(id, "Fenêtre " + std::to_string(id), std::move(curves),
                                            vexo::YLayoutSharedAuto{}));
  }
  return windows;
}

vexo::AppState bench_state() {
  vexo::Dataset ds;
  ds.source = "bench";
  for (std::size_t i = 0; i < kSamples; ++i) ds.time.push_back(static_cast<double>(i) * 0.01);
  for (std::size_t k = 0; k < kChannels; ++k) {
    vexo::Channel ch;
    ch.name = "channel_" + std::to_string(k);
    for (std::size_t i = 0; i < kSamples; ++i)
      ch.values.push_back(static_cast<double>(i * (k + 1)));
    ds.channels.push_back(std::move(ch));
  }
  vexo::AppState s;
  s.loaded.session = std::move(ds);
  for (std::size_t t = 0; t < kTabs; ++t) {
    vexo::PanelTab tab = vexo::new_panel_tab("Panneau " + std::to_string(t + 1));
    tab.windows = bench_windows(*s.loaded.session, s.view.next_window_id);
    s.view.tabs.push_back(std::move(tab));
  }
  // The last tab is the active one: its windows are the live ones.
  s.view.active_tab = kTabs - 1;
  s.view.windows = std::move(s.view.tabs.back().windows);
  s.view.tabs.back().windows.clear();
  return s;
}

void BM_LayoutCapture(benchmark::State& st) {
  const vexo::AppState s = bench_state();
  for (auto _ : st) {
    vexo::LayoutConfig layout = vexo::capture_layout(s);
    benchmark::DoNotOptimize(layout.tabs.data());
  }
}
BENCHMARK(BM_LayoutCapture)->Unit(benchmark::kMillisecond);

void BM_LayoutSerialise(benchmark::State& st) {
  const vexo::AppState s = bench_state();
  const vexo::LayoutConfig layout = vexo::capture_layout(s);
  for (auto _ : st) {
    std::string bytes = vexo::write_layout_config_compact(layout);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_LayoutSerialise)->Unit(benchmark::kMillisecond);

void BM_LayoutAutosaveFrame(benchmark::State& st) {
  const vexo::AppState s = bench_state();
  const std::string first = vexo::write_layout_config_compact(vexo::capture_layout(s));
  const std::vector<char> last(first.begin(), first.end());
  using Clock = std::chrono::steady_clock;
  double total_s = 0.0;
  bool same = true;
  // Kept between frames, as the automatic save keeps it.
  vexo::LayoutSaveState save;
  for (auto _ : st) {
    const auto t0 = Clock::now();
    const std::string& bytes = vexo::autosave_layout_text(s, save);
    same =
        same && bytes.size() == last.size() && std::equal(bytes.begin(), bytes.end(), last.begin());
    total_s += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  if (!same) st.SkipWithError("an unchanged layout gave other bytes");
  st.counters["frame_ms"] = 1e3 * total_s / static_cast<double>(st.iterations());
  st.counters["layout_bytes"] = static_cast<double>(last.size());
  st.counters["curves"] = static_cast<double>(kTabs * kWindowsPerTab * kCurvesPerWindow);
}
BENCHMARK(BM_LayoutAutosaveFrame)->Unit(benchmark::kMillisecond);

void BM_LayoutFullWriteFrame(benchmark::State& st) {
  const vexo::AppState s = bench_state();
  vexo::LayoutConfig layout;
  std::string bytes;
  for (auto _ : st) {
    vexo::capture_layout_into(layout, s);
    layout.maptiler_key.clear();
    vexo::write_layout_config_compact_into(bytes, layout);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_LayoutFullWriteFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
