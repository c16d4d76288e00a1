// The load of the processes of one name between two samples, over a /proc tree written by the
// test and an injected clock, then over a real ffmpeg.
#include "video_monitor/process_load.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

#include "base/child_process.h"
#include "base/platform.h"
#include "testing/temp_dir.h"
#include "video_monitor/proc_tree.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;
using testing::FakeProcess;

struct LoadStep {
  std::vector<FakeProcess> processes;
  double at_seconds;
  std::optional<double> load;
};

struct LoadCase {
  const char* name;
  std::vector<LoadStep> steps;
};

TEST(ProcessCpuLoad, FollowsTheHistoryOfAName) {
  const LoadCase cases[] = {
      {"two processes, 10 s then 17.5 s five seconds later",
       {{{{10, "ffmpeg", 4, 2}, {11, "ffmpeg", 3, 1}}, 0, std::nullopt},
        {{{10, "ffmpeg", 8, 3}, {11, "ffmpeg", 5, 1.5}}, 5, 150}}},
      {"0.04 s apart gives nothing and moves the history",
       {{{{10, "ffmpeg", 10, 0}}, 0, std::nullopt},
        {{{10, "ffmpeg", 11, 0}}, 0.04, std::nullopt},
        // Measured from the second sample: 1 s over 1 s.
        {{{10, "ffmpeg", 12, 0}}, 1.04, 100}}},
      {"a shrinking set gives nothing, then counts from the smaller total",
       {{{{10, "ffmpeg", 10, 0}, {11, "ffmpeg", 10, 0}}, 0, std::nullopt},
        {{{11, "ffmpeg", 12, 0}}, 5, std::nullopt},
        {{{11, "ffmpeg", 13, 0}}, 10, 20}}},
      {"no process leaves the history as it was",
       {{{{10, "ffmpeg", 10, 0}}, 0, std::nullopt},
        {{}, 2, std::nullopt},
        {{{10, "ffmpeg", 12, 0}}, 4, 50}}},
      {"other names are not counted, even close ones",
       {{{{10, "ffmpeg", 1, 0}, {12, "ffmpeg2", 50, 0}, {13, "vexoviewer", 9, 0}}, 0, std::nullopt},
        {{{10, "ffmpeg", 2, 0}, {12, "ffmpeg2", 90, 0}, {13, "vexoviewer", 99, 0}}, 1, 100}}},
      {"no change in 5 s is no load",
       {{{{10, "ffmpeg", 3, 3}}, 0, std::nullopt}, {{{10, "ffmpeg", 3, 3}}, 5, 0}}},
  };
  const auto origin = MonitorClock::now();
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir("proc_load");
    const fs::path root = dir / "proc";
    LoadHistory history;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      const LoadStep& step = c.steps[i];
      testing::write_proc_tree(root, step.processes);
      const auto now = origin + std::chrono::duration_cast<MonitorClock::duration>(
                                    std::chrono::duration<double>(step.at_seconds));
      const std::optional<double> load =
          process_cpu_load(history, "ffmpeg", testing::fake_proc(root), now);
      ASSERT_EQ(load.has_value(), step.load.has_value());
      if (load) {
        EXPECT_NEAR(*load, *step.load, 1e-6);
      }
    }
  }
}

TEST(ProcessCpuLoad, OneWalkServesSeveralNames) {
  TempDir dir("proc_names");
  const std::vector<FakeProcess> processes = {
      {10, "ffmpeg", 1.5, 0.5}, {11, "vexoviewer", 3, 1}, {12, "ffmpeg", 1, 0}};
  testing::write_proc_tree(dir.path(), processes);
  // A link like /proc/self, to a process already listed.
  fs::create_directory_symlink(dir / "10", dir / "self");
  const std::string_view names[] = {"ffmpeg", "vexoviewer", "gst-launch-1.0"};
  const auto totals = processor_seconds(testing::fake_proc(dir), names);
  ASSERT_EQ(totals.size(), 3u);
  EXPECT_NEAR(totals[0].value_or(-1), 3.0, 1e-9);
  EXPECT_NEAR(totals[1].value_or(-1), 4.0, 1e-9);
  EXPECT_FALSE(totals[2]);
  EXPECT_FALSE(processor_seconds(testing::fake_proc(dir / "missing"), names)[0]);
}

TEST(ProcessCpuLoad, AStatWithoutTimesIsNotCounted) {
  TempDir dir("proc_bad_stat");
  fs::create_directories(dir / "10");
  std::ofstream(dir / "10" / "comm") << "ffmpeg\n";
  std::ofstream(dir / "10" / "stat") << "10 (ffmpeg) S 1 1 1 0\n";  // cut short
  const std::string_view names[] = {"ffmpeg"};
  EXPECT_FALSE(processor_seconds(testing::fake_proc(dir), names)[0]);
}

TEST(ProcessCpuLoad, ARealFfmpegLoadsThisMachine) {
  if (!fs::exists("/usr/bin/ffmpeg")) GTEST_SKIP() << "no ffmpeg";
  // Run under a name of its own: the ffmpeg processes of tests running beside this one start
  // and end at any time, and one that ends between the samples lowers the total, which
  // rightly gives no load.
  TempDir dir("proc_real_load");
  constexpr const char* kName = "vexoloadprobe";
  fs::create_symlink("/usr/bin/ffmpeg", dir / kName);
  auto child = spawn_child(dir / kName,
                           {"-nostdin", "-v", "error", "-re", "-f", "lavfi", "-i",
                            "testsrc=size=1280x720:rate=60", "-t", "30", "-f", "null", "-"},
                           ChildPipes{.capture_stdout = false, .capture_stderr = false});
  ASSERT_TRUE(child) << child.error();
  LoadHistory history;
  const ProcSource proc = system_proc();
  // Wait for the child to show in the process table under its own name.
  std::optional<double> first;
  for (int i = 0; i < 100 && !history.contains(kName); ++i) {
    first = process_cpu_load(history, kName, proc, MonitorClock::now());
    if (!history.contains(kName)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(history.contains(kName));
  EXPECT_FALSE(first);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const std::optional<double> load = process_cpu_load(history, kName, proc, MonitorClock::now());
  ASSERT_TRUE(load);
  EXPECT_GT(*load, 0.0);
  EXPECT_LT(*load, 100.0 * static_cast<double>(platform::core_count()));
}

}  // namespace
}  // namespace vexo
