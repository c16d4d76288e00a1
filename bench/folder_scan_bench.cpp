// The folder browser over a folder of 1,000 recordings (MoTeC, PDS and CSV heads, MATLAB
// and V3D files, run folders), headless, frames run back to back while the folder is read:
//   - first_rows_ms: from the folder's choice to the first frame that shows rows;
//   - max_frame_ms / mean_frame_ms: the UI side's frames during the reading;
//   - scan_ms: to the frame that holds the whole sorted list.
// BM_BlockingScan is the same reading done inside one frame, as a browser that read the
// folder on the UI thread would: its time is that frame's length.
// The files were just written, so they are read from the page cache.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VexoFramework/testing/headless.h"
#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "app/merge/browse_folder_step.h"
#include "app/ui/ui_state.h"
#include "session/merge/folder_scan.h"
#include "session/shell/app_state.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void put_le(std::string& bytes, std::size_t at, std::uint32_t v, int width) {
  for (int k = 0; k < width; ++k) bytes[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// 1,000 entries the browser lists, plus as many it leaves out.
const fs::path& bench_folder() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / "vexo_folder_scan_bench";
    fs::remove_all(d);
    fs::create_directories(d);
    for (int i = 0; i < 1000; ++i) {
      const std::string n = std::to_string(i);
      switch (i % 6) {
        case 0: {
          std::string head(1700, '\0');
          put_le(head, 0, 0x40, 4);
          head.replace(158, 6, "Driver");
          head.replace(350, 3, "Spa");
          head += std::string(64 << 10, 'x');  // data after the header, never read
          write_file(d / ("stint_" + n + ".ld"), head);
          break;
        }
        case 1: {
          std::string head(64, '\0');
          put_le(head, 24, 2024, 2);
          put_le(head, 26, 5, 2);
          put_le(head, 30, 1, 2);
          write_file(d / ("race_" + n + ".pds"), head + std::string(64 << 10, 'x'));
          break;
        }
        case 2: {
          std::string csv = "Time,Speed\n";
          for (int r = 0; r < 2000; ++r) csv += "2024-05-01 10:00:00.250,12.5\n";
          write_file(d / ("Export " + n + ".csv"), csv);
          break;
        }
        case 3:
          write_file(d / ("pi_" + n + ".mat"), std::string(4096, 'm'));
          break;
        case 4:
          write_file(d / ("session_" + n + ".v3d"), std::string(4096, 'v'));
          break;
        default: {
          const fs::path run = d / ("Run" + n);
          fs::create_directories(run);
          write_file(run / "RunLapHeader.xml", "<RunLapHeader><Field><Name>Run</Name><Data>" + n +
                                                   "</Data></Field></RunLapHeader>");
          write_file(run / "Session.xml", "<Session><Name>Race</Name><Track>Spa</Track></Session>");
          write_file(run / "Car.xml", "<Car><Name>GT3</Name><DriverName>Ann</DriverName></Car>");
        }
      }
      write_file(d / ("notes_" + n + ".txt"), "left out");
    }
    return d;
  }();
  return dir;
}

struct HomeForBench {
  HomeForBench() {
    const fs::path home = fs::temp_directory_path() / "vexo_bench_home";
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    unsetenv("USERPROFILE");
  }
};

// One frame of the browser as the application runs it.
void browse_step(vexo::AppState& s) {
  vexo::browse_folder_step(s.dialogs.browse, s.ui->file_dialogs.get(), s.opening,
                           s.analysis.aliases);
}

void BM_StreamedScan(benchmark::State& st) {
  static HomeForBench home;
  const fs::path& folder = bench_folder();
  vexo::fw::testing::HeadlessUi ui;
  ui.set_output(vexo::fw::testing::HeadlessUi::Output::Upload);
  {
    // The fonts and the icon are baked in the first frames that show them, not in a scan's.
    vexo::AppState warm;
    auto dialogs = std::make_unique<vexo::fw::testing::ScriptedFileDialogs>();
    dialogs->answer(folder);
    warm.ui->file_dialogs = std::move(dialogs);
    vexo::open_folder_browser(warm.dialogs.browse, warm.ui->file_dialogs.get());
    while (warm.dialogs.browse.scan) ui.frame([&] { browse_step(warm); });
    ui.frames(3, [&] { browse_step(warm); });
  }
  double first_rows = 0, max_frame = 0, frame_sum = 0, scan = 0;
  std::size_t frames = 0, rows = 0;
  for (auto _ : st) {
    vexo::AppState s;
    auto dialogs = std::make_unique<vexo::fw::testing::ScriptedFileDialogs>();
    dialogs->answer(folder);
    s.ui->file_dialogs = std::move(dialogs);
    const auto t0 = Clock::now();
    vexo::open_folder_browser(s.dialogs.browse, s.ui->file_dialogs.get());
    double first = -1;
    while (s.dialogs.browse.scan) {
      const auto f0 = Clock::now();
      ui.frame([&] { browse_step(s); });
      const double f = ms_since(f0);
      max_frame = std::max(max_frame, f);
      frame_sum += f;
      ++frames;
      if (first < 0 && !s.dialogs.browse.entries.empty()) first = ms_since(t0);
    }
    const double total = ms_since(t0);
    first_rows = std::max(first_rows, first);
    scan += total;
    rows = s.dialogs.browse.entries.size();
    st.SetIterationTime(total / 1000.0);
  }
  const double n = static_cast<double>(st.iterations());
  st.counters["first_rows_ms_worst"] = first_rows;
  st.counters["max_frame_ms"] = max_frame;
  st.counters["mean_frame_ms"] = frames ? frame_sum / static_cast<double>(frames) : 0.0;
  st.counters["scan_ms"] = scan / n;
  st.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_StreamedScan)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_BlockingScan(benchmark::State& st) {
  const fs::path& folder = bench_folder();
  std::size_t rows = 0;
  for (auto _ : st) {
    std::vector<vexo::BrowseEntry> shown;
    std::vector<std::string> keys;
    vexo::scan_folder_entries(
        folder, {},
        [&](vexo::BrowseBatch b) { vexo::merge_browse_batch(shown, keys, std::move(b)); },
        {1u << 20, 1e12});
    rows = shown.size();
    benchmark::DoNotOptimize(shown.data());
  }
  st.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_BlockingScan)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
