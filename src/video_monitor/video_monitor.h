#pragma once
// The decoding-load monitor: a thread "video-monitor", started by the first touch, that
// probes once which graphics adapters ffmpeg can open, then every cycle while a video window
// is in use samples the processor load of ffmpeg's processes and of this program's, and the
// utilisation of the cards' video-decode engines. Readers take a snapshot; no reader ever
// waits for a tool, which only the thread runs.
//
// One monitor serves the process (`touch_video_monitor`, `video_monitor_snapshot`); tests
// make their own, with short cycles and made-up sources.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "base/thread_retirement.h"
#include "video_monitor/adapter_probe.h"
#include "video_monitor/monitor_state.h"
#include "video_monitor/process_load.h"

namespace vexo {

struct MonitorTimings {
  // Nothing is sampled while no window has touched the monitor for this long.
  std::chrono::milliseconds idle_limit{20'000};
  std::chrono::milliseconds idle_poll{500};
  std::chrono::milliseconds cycle{5'000};  // the sleep after each sample
};

// What the thread reads, resolved on the thread itself.
struct MonitorSources {
  ProcSource proc;
  DrmSource drm;
  std::optional<std::filesystem::path> ffmpeg;      // absent: no adapter is probed
  std::optional<std::filesystem::path> nvidia_smi;  // absent: no decode utilisation
  std::size_t logical_cpus = 0;
};

// This machine's: /proc, the DRM nodes, the found ffmpeg and nvidia-smi, the core count.
MonitorSources system_monitor_sources();

// The part shared with the thread, which may outlive the monitor by a little while it is
// being joined elsewhere.
struct MonitorShared {
  const MonitorClock::time_point start = MonitorClock::now();
  std::atomic<std::uint64_t> last_activity_ms{0};
  std::atomic<std::uint64_t> last_sample_ms{0};  // 0: never
  std::mutex mutex;  // guards `state`, held only to copy values in or out
  VideoMonitorState state;

  // Whole milliseconds since `start`.
  std::uint64_t now_ms() const;
};

class VideoMonitor {
 public:
  explicit VideoMonitor(MonitorTimings timings = {},
                        std::function<MonitorSources()> sources = system_monitor_sources);
  VideoMonitor(const VideoMonitor&) = delete;
  VideoMonitor& operator=(const VideoMonitor&) = delete;
  ~VideoMonitor() = default;  // the thread is retired: asked to stop, joined elsewhere

  // Records the activity; the first call starts the thread. A thread that cannot be made is
  // not tried again: the monitor then stays idle.
  void touch();
  bool started() const { return started_.load(); }
  // A copy of the state, with the age of its last sample when there was one.
  VideoMonitorState snapshot() const;
  // Asks the thread to stop and hands it to the joiner of retired threads.
  void stop();

 private:
  std::shared_ptr<MonitorShared> shared_ = std::make_shared<MonitorShared>();
  MonitorTimings timings_;
  std::function<MonitorSources()> sources_;
  std::atomic<bool> started_{false};
  std::mutex thread_mutex_;
  RetiringThread thread_;
};

// The process's monitor. Called by the video window at the start of each of its updates,
// whether or not a video plays.
void touch_video_monitor();
VideoMonitorState video_monitor_snapshot();
// At exit, before the retired threads are joined.
void stop_video_monitor();

}  // namespace vexo
