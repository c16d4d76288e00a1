// The comparison's rebuild after one more lap is ticked, with ten compared laps of 10^5
// samples each (ten compared files of 1.2·10^5 samples at 100 Hz, their middle lap ticked,
// and the session's). What the frame pays, against what the worker does:
//
//   BM_TickOneMoreLap   counters: ui_start_ms (the frame that sees the change: signature,
//                       copies of the read channels, worker started), ui_install_ms (the
//                       frame that installs the result), worker_ms (start to result
//                       received), idle_frame_ms (a frame without change). Goal: each UI
//                       figure under 16 ms.

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <utility>

#include "oval_track.h"
#include "session/channel_panel/channel_changes.h"
#include "session/comparison/comparison.h"
#include "session/comparison/comparison_rebuild.h"
#include "session/shell/app_state.h"
#include "session/shell/channel_change_targets.h"

namespace {

constexpr double kHz = 100.0;
constexpr std::size_t kFiles = 10;

// Laps of 100 s, 1000 s and 100 s at 100 Hz around the oval, the middle one at the given
// pace; with a speed channel.
vexo::Dataset oval_file(double middle_lap_s) {
  vexo::Dataset ds;
  ds.source = "bench";
  ds.channels.resize(3);
  ds.channels[0].name = "gps_lat";
  ds.channels[1].name = "gps_lng";
  ds.channels[2].name = "gps_speed_kmh";
  const double laps[] = {100.0, middle_lap_s, 100.0};
  double t0 = 0.0, turn0 = 0.0;
  for (const double d : laps) {
    const auto n = static_cast<std::size_t>(d * kHz);
    for (std::size_t i = 0; i < n; ++i) {
      const double f = static_cast<double>(i) / static_cast<double>(n);
      const auto [lat, lng] = vexo::bench::oval_point(turn0 + f);
      ds.time.push_back(t0 + f * d);
      ds.channels[0].values.push_back(lat);
      ds.channels[1].values.push_back(lng);
      ds.channels[2].values.push_back(1600.0 / d * 3.6);
    }
    t0 += d;
    turn0 += 1.0;
  }
  return ds;
}

std::vector<vexo::Lap> oval_laps(double middle_lap_s) {
  return {vexo::Lap{1, 0.0, 100.0, false}, vexo::Lap{2, 100.0, 100.0 + middle_lap_s, false},
          vexo::Lap{3, 100.0 + middle_lap_s, 200.0 + middle_lap_s, false}};
}

vexo::AppState bench_state() {
  vexo::AppState s;
  s.loaded.session = oval_file(1000.0);
  s.loaded.session_laps = oval_laps(1000.0);
  for (std::size_t k = 0; k < kFiles; ++k) {
    const double lap = 1000.0 + static_cast<double>(k);
    s.compare.compared_files.push_back(vexo::ComparedFile{
        .dataset = oval_file(lap), .display_name = "file", .laps = oval_laps(lap)});
  }
  s.compare.compare_mode = true;
  vexo::toggle_compared_entry(s.compare, vexo::CompareMain{}, 1);
  for (std::size_t k = 0; k + 1 < kFiles; ++k) {
    vexo::toggle_compared_entry(s.compare, vexo::CompareFile{k}, 1);
  }
  return s;
}

void BM_TickOneMoreLap(benchmark::State& st) {
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  vexo::AppState s = bench_state();
  // The worker's answer received and installed, as the frame's refresh does.
  const auto poll_and_install = [&] {
    auto channels = vexo::poll_comparison_rebuild(s.compare.rebuild);
    if (!channels) return false;
    vexo::install_comparison_channels(s.loaded, s.compare, std::move(*channels));
    vexo::apply_channel_changes(vexo::channel_change_targets(s),
                                std::exchange(s.loaded.channel_changes, {}));
    return true;
  };
  const auto refresh = [&] {
    vexo::comparison_refresh(s.loaded, s.compare, vexo::video_playing(s.media),
                             s.analysis.lap_config.min_lap_s);
  };
  const auto settle = [&] {
    refresh();
    while (s.compare.rebuild.job) {
      if (!poll_and_install()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  };
  settle();
  double start_ms = 0.0, install_ms = 0.0, worker_ms = 0.0, idle_ms = 0.0, worst_ui_ms = 0.0;
  for (auto _ : st) {
    vexo::toggle_compared_entry(s.compare, vexo::CompareFile{kFiles - 1}, 1);  // on
    const auto t0 = Clock::now();
    refresh();
    const auto t1 = Clock::now();
    Clock::duration install{};
    while (s.compare.rebuild.job) {
      const auto p0 = Clock::now();
      const bool installed = poll_and_install();
      const auto p1 = Clock::now();
      if (installed) {
        install = p1 - p0;
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
    const auto t2 = Clock::now();
    refresh();
    const auto t3 = Clock::now();
    start_ms += ms(t1 - t0);
    install_ms += ms(install);
    worker_ms += ms(t2 - t1);
    idle_ms += ms(t3 - t2);
    worst_ui_ms = std::max({worst_ui_ms, ms(t1 - t0), ms(install)});
    st.SetIterationTime(std::chrono::duration<double>(t1 - t0 + install).count());
    st.PauseTiming();
    vexo::toggle_compared_entry(s.compare, vexo::CompareFile{kFiles - 1}, 1);  // off again
    settle();
    st.ResumeTiming();
  }
  const double n = static_cast<double>(st.iterations());
  st.counters["ui_start_ms"] = start_ms / n;
  st.counters["ui_install_ms"] = install_ms / n;
  st.counters["worst_ui_ms"] = worst_ui_ms;
  st.counters["worker_ms"] = worker_ms / n;
  st.counters["idle_frame_ms"] = idle_ms / n;
}
BENCHMARK(BM_TickOneMoreLap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
