// An idle frame of the main window, headless: a session of 1,000 channels, 10 tabs and 20
// time windows on the active tab, nothing touched. What the frame costs when the user does
// nothing but the window is being redrawn.
//
//   BM_IdleFrame/<values>   the session holds 10^5, 10^7 or 2·10^7 values in all (100, 10,000
//                           or 20,000 samples a channel), so the frame's growth with the
//                           session shows.
//   BM_StartToFirstFrame    from the start of the program's state to the end of its first
//                           frame, with a V3D session of 10^7 values given as the start-up
//                           file, against the same start without a file (counter "ratio"):
//                           the file is read beside the frame, so the ratio stays near 1.
//   BM_WorstFrameDuringOpen a V3D file of 100 channels × 10^6 samples (318 MB, 800 MB in
//                           memory) opened from the running window, twice: once into the
//                           empty window, once over the session of the first open. Counters:
//                           worst_ms, the slowest frame from the open to the installed
//                           session; install_ms, the frame that installs it; copy_ms, one copy
//                           of the session's arrays on one thread in the same run;
//                           worst_over_copy, their ratio (near 0 when no frame does work that
//                           grows with the samples).
//
// Each run starts from a home folder of its own, made empty and removed afterwards: settings
// and a layout saved by an earlier run (the frame saves them) must not add tabs to this one.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "VexoFramework/testing/headless.h"
#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "app/shell/app_update.h"
#include "app/shell/new_app_state.h"
#include "data/v3d_writer.h"
#include "plot_model/common/plot_window.h"
#include "session/install/session_install.h"
#include "session/install/session_open.h"
#include "session/view/tabs.h"
#include "settings/prefs.h"
#include "v3d_bench_session.h"

namespace {

vexo::Dataset big_session(std::size_t channels, std::size_t samples) {
  vexo::Dataset ds;
  ds.source = "bench";
  for (std::size_t i = 0; i < samples; ++i) ds.time.push_back(static_cast<double>(i) * 0.01);
  for (std::size_t c = 0; c < channels; ++c) {
    vexo::Channel ch;
    ch.name = "channel_" + std::to_string(c);
    ch.values.resize(samples);
    for (std::size_t i = 0; i < samples; ++i)
      ch.values[i] = std::sin(0.001 * static_cast<double>(i * (c + 1)));
    ds.channels.push_back(std::move(ch));
  }
  return ds;
}

// A fresh empty folder made the process's home for the scope, removed with what the run
// wrote there.
class PrivateHome {
 public:
  PrivateHome() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vexo_bench_home_XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
    if (!path_.empty()) setenv("HOME", path_.c_str(), 1);
    unsetenv("USERPROFILE");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CACHE_HOME");
    unsetenv("LOCALAPPDATA");
  }
  ~PrivateHome() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  PrivateHome(const PrivateHome&) = delete;
  PrivateHome& operator=(const PrivateHome&) = delete;
  bool ok() const { return !path_.empty(); }

 private:
  std::filesystem::path path_;
};

void BM_IdleFrame(benchmark::State& st) {
  constexpr std::size_t kChannels = 1000;
  PrivateHome home;
  if (!home.ok()) {
    st.SkipWithError("no private home folder");
    return;
  }
  vexo::fw::testing::HeadlessUi ui;
  vexo::AppState s;
  s.view.tabs.push_back(vexo::new_panel_tab("Panneau 1"));
  vexo::install_session(
      s, big_session(kChannels, static_cast<std::size_t>(st.range(0)) / kChannels), std::nullopt);
  for (int t = 1; t < 10; ++t) vexo::apply_tab_requests(s.view, vexo::TabRequests{.add_tab = true});
  vexo::apply_tab_requests(s.view, vexo::TabRequests{.switch_to = 0});
  for (std::uint64_t id = 1; id <= 20; ++id) {
    std::vector<vexo::PlotCurve> curves;
    for (std::size_t c = 0; c < 2; ++c) {
      curves.push_back(vexo::new_plot_curve((id * 7 + c) % kChannels, {}, *s.loaded.session));
    }
    auto w = vexo::new_plot_window(id, "W" + std::to_string(id), std::move(curves),
                                   vexo::YLayoutSharedAuto{});
    w.view_start = 0;
    w.view_end = 200;
    s.view.windows.push_back(std::move(w));
  }
  ui.frames(5, [&] { vexo::app_update(s); });  // caches warm
  for (auto _ : st) {
    ui.frame([&] { vexo::app_update(s); });
  }
  st.counters["tabs"] = static_cast<double>(s.view.tabs.size());
}
BENCHMARK(BM_IdleFrame)
    ->Arg(100'000)
    ->Arg(10'000'000)
    ->Arg(20'000'000)
    ->ArgName("values")
    ->Unit(benchmark::kMillisecond);

// The seconds from the state's creation to the end of its first frame. The state is dropped
// untimed: dropping it waits for a read still under way.
double start_to_first_frame(std::optional<std::string> startup_file) {
  vexo::fw::testing::HeadlessUi ui;
  using Clock = std::chrono::steady_clock;
  // An open that ended in an earlier start must not be reopened as the last file.
  vexo::save_prefs(vexo::Prefs{});
  const auto t0 = Clock::now();
  vexo::AppState s = vexo::new_app_state(
      std::move(startup_file), std::make_unique<vexo::fw::testing::ScriptedFileDialogs>());
  s.dialogs.about.open = false;
  ui.frame([&] { vexo::app_update(s); });
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_StartToFirstFrame(benchmark::State& st) {
  PrivateHome home;
  if (!home.ok()) {
    st.SkipWithError("no private home folder");
    return;
  }
  const auto path = std::filesystem::temp_directory_path() / "vexo_bench_start_session.v3d";
  if (!vexo::write_v3d_file(path, big_session(1000, 10'000), vexo::LapConfig{}, {})) {
    st.SkipWithError("cannot write the session file");
    return;
  }
  double with_file = 0.0, without = 0.0;
  for (auto _ : st) {
    without += start_to_first_frame(std::nullopt);
    with_file += start_to_first_frame(path.string());
  }
  const auto n = static_cast<double>(st.iterations());
  st.counters["with_file_ms"] = 1e3 * with_file / n;
  st.counters["empty_ms"] = 1e3 * without / n;
  st.counters["ratio"] = without > 0.0 ? with_file / without : 0.0;
  std::error_code ec;
  std::filesystem::remove(path, ec);
}
BENCHMARK(BM_StartToFirstFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

// CPU milliseconds (user and system) of the calling thread so far.
double thread_cpu_ms() {
  rusage u{};
  if (getrusage(RUSAGE_THREAD, &u) != 0) return 0.0;
  const auto ms = [](const timeval& t) {
    return 1e3 * static_cast<double>(t.tv_sec) + 1e-3 * static_cast<double>(t.tv_usec);
  };
  return ms(u.ru_utime) + ms(u.ru_stime);
}

// Every frame from the open of `path` to the frame that installs it, slowest first kept, in
// wall time and in CPU time of the UI thread.
struct OpenFrames {
  double worst_ms = 0.0;
  double install_ms = 0.0;
  double worst_cpu_ms = 0.0;
  double install_cpu_ms = 0.0;
};
OpenFrames frames_of_open(vexo::fw::testing::HeadlessUi& ui, vexo::AppState& s,
                          const std::filesystem::path& path) {
  using Clock = std::chrono::steady_clock;
  OpenFrames out;
  vexo::open_path(s.opening, s.analysis.aliases, path);
  while (s.opening.pending) {
    const auto t0 = Clock::now();
    const double cpu0 = thread_cpu_ms();
    ui.frame([&] { vexo::app_update(s); });
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    const double cpu_ms = thread_cpu_ms() - cpu0;
    out.worst_ms = std::max(out.worst_ms, ms);
    out.worst_cpu_ms = std::max(out.worst_cpu_ms, cpu_ms);
    if (!s.opening.pending) {
      out.install_ms = ms;
      out.install_cpu_ms = cpu_ms;
    }
  }
  return out;
}

void BM_WorstFrameDuringOpen(benchmark::State& st) {
  PrivateHome home;
  if (!home.ok()) {
    st.SkipWithError("no private home folder");
    return;
  }
  const std::filesystem::path& path = vexo::bench::v3d_file_path();
  OpenFrames first, again;
  double copy_ms = 0.0;
  for (auto _ : st) {
    vexo::fw::testing::HeadlessUi ui;
    vexo::AppState s = vexo::new_app_state(
        std::nullopt, std::make_unique<vexo::fw::testing::ScriptedFileDialogs>());
    s.dialogs.about.open = false;
    ui.frames(3, [&] { vexo::app_update(s); });
    first = frames_of_open(ui, s, path);
    again = frames_of_open(ui, s, path);
    if (!s.loaded.session || s.loaded.session->channels.size() < vexo::bench::kV3dChannels) {
      st.SkipWithError("the session was not installed");
      return;
    }
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<vexo::Channel> copied(s.loaded.session->channels);
    benchmark::DoNotOptimize(copied.data());
    copy_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  st.counters["worst_ms"] = std::max(first.worst_ms, again.worst_ms);
  st.counters["install_ms"] = first.install_ms;
  st.counters["reinstall_ms"] = again.install_ms;
  st.counters["worst_cpu_ms"] = std::max(first.worst_cpu_ms, again.worst_cpu_ms);
  st.counters["install_cpu_ms"] = std::max(first.install_cpu_ms, again.install_cpu_ms);
  st.counters["copy_ms"] = copy_ms;
  st.counters["worst_over_copy"] =
      copy_ms > 0.0 ? std::max(first.worst_ms, again.worst_ms) / copy_ms : 0.0;
}
BENCHMARK(BM_WorstFrameDuringOpen)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
