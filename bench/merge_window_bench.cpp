// A merge run from the merge window in headless frames: the session and one added file of
// 10 channels each (each source's channels on one time base of its own), the file placed by
// its UTC clock 5 s after the session. The Merge button is clicked and frames are drawn until
// the merged session is installed.
//
//   BM_MergeWindowWorstFrame/<log10 samples per source>  counters: worst_ms, the slowest
//       frame from the click to the installation; start_ms, the frame the merge starts in;
//       install_ms, the frame that installs the merged session; copy_ms, one copy of a source's
//       values on one thread, timed in the same run; worst_over_copy, their ratio (2 when both
//       sources are copied on the UI thread). 2 × 10^7 samples by default; 2 × 10^8 (about 6 GB at
//       the worst moment) only with VEXO_BENCH_1E8=1 set.
//
// Goal: no frame of the merge holds the UI for a copy of the samples.

#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VexoFramework/testing/headless.h"
#include "app/merge/merge_files_step.h"
#include "app/ui/ui_state.h"
#include "base/samples.h"
#include "i18n/i18n.h"
#include "session/install/merged_session_install.h"
#include "session/shell/app_state.h"

namespace {

using namespace vexo;

constexpr std::size_t kChannels = 10;

Dataset source(std::size_t samples, double clock) {
  const std::size_t n = samples / kChannels;
  Dataset ds;
  ds.source = "/logs/run.csv";
  ds.epoch_utc = clock;
  vexo::Samples times(n);
  for (std::size_t i = 0; i < n; ++i) times[i] = static_cast<double>(i) * 0.001;
  ds.time = {0.0, times.back()};
  const SharedTime shared(std::move(times));
  for (std::size_t c = 0; c < kChannels; ++c) {
    Channel ch;
    ch.name = "ch" + std::to_string(c);
    ch.values.resize(n);
    for (std::size_t i = 0; i < n; ++i) ch.values[i] = static_cast<double>((i + c) % 1000);
    ch.time = shared;
    ds.channels.push_back(std::move(ch));
  }
  return ds;
}

// The merge's part of the frame: its job polled (a finished merge installed), then its window.
void merge_step(AppState& state) {
  poll_merge(state.dialogs.merge, state.jobs, state.loaded, state.view.frame_copies,
             state.analysis.aliases, state.status,
             [&](MergedSession merged, std::optional<SessionPreparation> prepared,
                 const std::optional<MergedVideo>&) {
               return install_merged_session(state, std::move(merged), std::move(prepared));
             });
  (void)show_merge_window(state.dialogs.merge, state.jobs, state.loaded, state.prefs, state.status,
                          state.ui->file_dialogs.get());
}

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Points the mouse at each place of the window in turn until a frame finds it over the Merge
// button: the button's place depends on the fonts and the language.
bool hover_merge_button(fw::testing::HeadlessUi& ui, AppState& state) {
  const auto body = [&] { merge_step(state); };
  ui.frames(3, body);
  const ImGuiWindow* w = ImGui::FindWindowByName("###vexo_merge_files");
  if (!w) return false;
  const ImRect window = w->Rect();
  const std::string label = std::string(translate("Fusionner", "Merge")) + "##merge_run";
  const ImGuiID id = ImHashStr(label.c_str(), 0, w->ID);
  for (float y = window.Max.y - 2.0f; y > window.Min.y; y -= 4.0f) {
    for (float x = window.Min.x + 4.0f; x < window.Max.x; x += 16.0f) {
      ui.mouse_move({x, y});
      ui.frame(body);
      if (GImGui->HoveredId == id) return true;
    }
  }
  return false;
}

void BM_MergeWindowWorstFrame(benchmark::State& state) {
  const auto samples =
      static_cast<std::size_t>(std::pow(10.0, static_cast<double>(state.range(0))));
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("vexo_merge_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(home);
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  double worst = 0.0;
  double start = 0.0;
  double install = 0.0;
  double copy = 0.0;
  for (auto _ : state) {
    fw::testing::HeadlessUi ui;
    ui.set_output(fw::testing::HeadlessUi::Output::Upload);
    AppState app;
    app.loaded.session = source(samples, 1.7e9);
    MergeEntry entry;
    entry.dataset = source(samples, 1.7e9 + 5.0);
    entry.name = "cam";
    entry.file_name = "cam.csv";
    app.dialogs.merge.entries.push_back(std::move(entry));
    app.dialogs.merge.open = true;
    if (!hover_merge_button(ui, app)) {
      state.SkipWithError("the Merge button was not found");
      break;
    }
    // The peer: one source's values copied once on one thread, fresh memory as the merge's.
    {
      const auto t0 = std::chrono::steady_clock::now();
      std::vector<Channel> copied(app.loaded.session->channels);
      benchmark::DoNotOptimize(copied.data());
      copy = ms_since(t0);
    }
    // As the frame step does: the copy budget is the frame's.
    const auto body = [&] {
      app.view.frame_copies = CopyBudget{};
      merge_step(app);
    };
    const auto timed_frame = [&] {
      const auto t0 = std::chrono::steady_clock::now();
      ui.frame(body);
      const double ms = ms_since(t0);
      worst = std::max(worst, ms);
      return ms;
    };
    ui.mouse_down(0);
    timed_frame();
    ui.mouse_up(0);
    start = timed_frame();  // the button is released: the merge starts
    for (int frame = 0; frame < 1'000'000 && app.jobs.merge; ++frame) {
      const double ms = timed_frame();
      if (!app.jobs.merge) install = ms;
    }
    if (app.loaded.session->channels.size() != 2 * kChannels) {
      state.SkipWithError("the merge was not installed");
      break;
    }
  }
  std::filesystem::remove_all(home);
  state.counters["worst_ms"] = worst;
  state.counters["start_ms"] = start;
  state.counters["install_ms"] = install;
  state.counters["copy_ms"] = copy;
  state.counters["worst_over_copy"] = copy > 0.0 ? worst / copy : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  auto* b = benchmark::RegisterBenchmark("BM_MergeWindowWorstFrame", BM_MergeWindowWorstFrame)
                ->Arg(7)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
  if (const char* large = std::getenv("VEXO_BENCH_1E8"); large && std::string_view(large) == "1")
    b->Arg(8);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
