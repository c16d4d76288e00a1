// The monitor's thread: nothing runs before the first touch; then it probes once, samples
// every cycle while touched, pauses when left alone, and ends within its sleep when stopped.
// Monitors of the test's own, with short cycles and a /proc tree the test writes.
#include "video_monitor/video_monitor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "base/thread_retirement.h"
#include "testing/temp_dir.h"
#include "video_monitor/proc_tree.h"
#include "video_monitor/stand_in_tool.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Threads of this process named "video-monitor".
int monitor_threads() {
  int count = 0;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/self/task", ec)) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    count += name == "video-monitor";
  }
  return count;
}

// Waits, up to a bound that only a broken monitor reaches, until `done` holds.
template <class Done>
bool eventually(Done done) {
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return done();
}

MonitorSources fake_sources(const fs::path& proc_root) {
  MonitorSources s;
  s.proc = testing::fake_proc(proc_root);
  s.drm = DrmSource{proc_root / "no-dev", proc_root / "no-class"};
  s.logical_cpus = 6;
  return s;
}

TEST(VideoMonitor, WithoutATouchNothingRuns) {
  // The process's monitor: no test here touches it.
  const VideoMonitorState s = video_monitor_snapshot();
  EXPECT_FALSE(s.ffmpeg_load);
  EXPECT_FALSE(s.app_load);
  EXPECT_FALSE(s.gpu_decode);
  EXPECT_TRUE(s.adapters.empty());
  EXPECT_FALSE(s.sample_age);
  EXPECT_EQ(s.logical_cpus, 0u);
  EXPECT_EQ(monitor_threads(), 0);
  VideoMonitor own;
  EXPECT_FALSE(own.started());
  EXPECT_FALSE(own.snapshot().sample_age);
}

TEST(VideoMonitor, SamplesWhileTouchedAndStopsWithinItsSleep) {
  TempDir dir("monitor");
  const fs::path root = dir / "proc";
  const std::vector<testing::FakeProcess> processes = {{10, "ffmpeg", 2, 1},
                                                       {11, "vexoviewer", 1, 0}};
  testing::write_proc_tree(root, processes);
  // A cycle far longer than the test: the stop has to wake the sleep.
  VideoMonitor monitor(MonitorTimings{20'000ms, 10ms, 1h}, [&] { return fake_sources(root); });
  monitor.touch();
  monitor.touch();  // one thread only
  EXPECT_TRUE(monitor.started());
  ASSERT_TRUE(eventually([&] { return monitor.snapshot().sample_age.has_value(); }));
  const VideoMonitorState s = monitor.snapshot();
  EXPECT_EQ(s.logical_cpus, 6u);
  EXPECT_TRUE(s.adapters.empty());
  // A first sample has nothing to compare with.
  EXPECT_FALSE(s.ffmpeg_load);
  EXPECT_FALSE(s.app_load);
  EXPECT_FALSE(s.gpu_decode);
  EXPECT_GE(s.sample_age->count(), 0);
  EXPECT_EQ(monitor_threads(), 1);
  monitor.stop();
  join_retired_threads();
  EXPECT_EQ(monitor_threads(), 0);
}

TEST(VideoMonitor, SecondSampleGivesTheLoads) {
  TempDir dir("monitor_loads");
  const fs::path root = dir / "proc";
  const std::vector<testing::FakeProcess> processes = {{10, "ffmpeg", 2, 1}};
  testing::write_proc_tree(root, processes);
  VideoMonitor monitor(MonitorTimings{20'000ms, 10ms, 60ms}, [&] { return fake_sources(root); });
  monitor.touch();
  // The times do not move: ffmpeg's load is 0, and with no process of the program's name
  // there is none.
  ASSERT_TRUE(eventually([&] { return monitor.snapshot().ffmpeg_load.has_value(); }));
  const VideoMonitorState s = monitor.snapshot();
  EXPECT_EQ(*s.ffmpeg_load, 0.0);
  EXPECT_FALSE(s.app_load);
  monitor.stop();
  join_retired_threads();
}

TEST(VideoMonitor, LeftAloneItStopsSampling) {
  TempDir dir("monitor_idle");
  const fs::path root = dir / "proc";
  testing::write_proc_tree(root, std::vector<testing::FakeProcess>{});
  VideoMonitor monitor(MonitorTimings{100ms, 10ms, 10ms}, [&] { return fake_sources(root); });
  monitor.touch();
  ASSERT_TRUE(eventually([&] { return monitor.snapshot().sample_age.has_value(); }));
  // Sampling every 10 ms until the 100 ms without a touch have passed, then not at all.
  std::this_thread::sleep_for(1s);
  EXPECT_GT(*monitor.snapshot().sample_age, 500ms);
  // A touch wakes it within its idle poll.
  monitor.touch();
  EXPECT_TRUE(eventually([&] { return *monitor.snapshot().sample_age < 200ms; }));
  monitor.stop();
  join_retired_threads();
}

TEST(VideoMonitor, StopsWhileAToolHangs) {
  TempDir dir("monitor_hang");
  const fs::path root = dir / "proc";
  testing::write_proc_tree(root, std::vector<testing::FakeProcess>{});
  const fs::path started = dir / "started";
  const fs::path tool = testing::write_stand_in(
      dir / "nvidia-smi", "touch '" + started.string() + "'; exec sleep 3600");
  VideoMonitor monitor(MonitorTimings{}, [&] {
    MonitorSources s = fake_sources(root);
    s.nvidia_smi = tool;
    return s;
  });
  monitor.touch();
  ASSERT_TRUE(eventually([&] { return fs::exists(started); }));
  monitor.stop();
  join_retired_threads();
  EXPECT_EQ(monitor_threads(), 0);
  EXPECT_FALSE(monitor.snapshot().gpu_decode);
}

}  // namespace
}  // namespace vexo
