#include "video_monitor/video_monitor.h"

#include <condition_variable>
#include <stop_token>
#include <string_view>
#include <system_error>
#include <thread>

#include "base/platform.h"
#include "video_decode/ffmpeg_discovery.h"
#include "video_decode/process_usage.h"
#include "video_monitor/gpu_decode.h"

namespace vexo {

namespace {

using std::chrono::milliseconds;

// Sleeps that end at once when the thread is asked to stop.
class StopSleeper {
 public:
  explicit StopSleeper(std::stop_token stop) : stop_(std::move(stop)) {}
  // False when the thread is to stop.
  bool sleep(milliseconds d) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, stop_, d, [] { return false; });
    return !stop_.stop_requested();
  }

 private:
  std::stop_token stop_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
};

void monitor_thread_main(const std::stop_token& stop, const std::shared_ptr<MonitorShared>& shared,
                         const MonitorTimings& timings,
                         const std::function<MonitorSources()>& resolve) {
  platform::name_this_thread("video-monitor");
  const MonitorSources sources = resolve();
  {
    const std::lock_guard lock(shared->mutex);
    shared->state.logical_cpus = sources.logical_cpus;
  }
  std::vector<GpuAdapter> adapters;
  if (sources.ffmpeg) adapters = probe_adapters(*sources.ffmpeg, sources.drm, stop);
  {
    const std::lock_guard lock(shared->mutex);
    shared->state.adapters = std::move(adapters);
  }
  LoadHistory history;
  const std::string_view names[] = {kFfmpegProcessName, kProgramProcessName};
  StopSleeper sleeper(stop);
  while (!stop.stop_requested()) {
    const std::uint64_t now = shared->now_ms();
    const std::uint64_t last = shared->last_activity_ms.load();
    if (now > last && milliseconds(now - last) > timings.idle_limit) {
      if (!sleeper.sleep(timings.idle_poll)) break;
      continue;
    }
    // One walk of the process table serves both names.
    const auto totals = processor_seconds(sources.proc, names);
    const auto at = MonitorClock::now();
    const std::optional<double> ffmpeg = fold_load(history, names[0], totals[0], at);
    const std::optional<double> app = fold_load(history, names[1], totals[1], at);
    const std::optional<double> gpu = gpu_decode_utilisation(sources.nvidia_smi, stop);
    {
      const std::lock_guard lock(shared->mutex);
      shared->state.ffmpeg_load = ffmpeg;
      shared->state.app_load = app;
      if (gpu) shared->state.gpu_decode = gpu;
    }
    // 0 means "never": a sample in the clock's first millisecond counts as the next.
    shared->last_sample_ms.store(std::max<std::uint64_t>(1, shared->now_ms()));
    if (!sleeper.sleep(timings.cycle)) break;
  }
}

}  // namespace

MonitorSources system_monitor_sources() {
  MonitorSources s;
  s.proc = system_proc();
  s.ffmpeg = find_ffmpeg();
  s.nvidia_smi = find_nvidia_smi();
  s.logical_cpus = platform::core_count();
  return s;
}

std::uint64_t MonitorShared::now_ms() const {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<milliseconds>(MonitorClock::now() - start).count());
}

VideoMonitor::VideoMonitor(MonitorTimings timings, std::function<MonitorSources()> sources)
    : timings_(timings), sources_(std::move(sources)) {}

void VideoMonitor::touch() {
  shared_->last_activity_ms.store(shared_->now_ms());
  if (started_.exchange(true)) return;
  try {
    std::jthread thread(
        [shared = shared_, timings = timings_, resolve = sources_](std::stop_token stop) {
          monitor_thread_main(stop, shared, timings, resolve);
        });
    const std::lock_guard lock(thread_mutex_);
    thread_ = RetiringThread(std::move(thread));
  } catch (const std::system_error&) {
    // No thread to be had: the monitor stays idle, and the readers see the initial state.
  }
}

VideoMonitorState VideoMonitor::snapshot() const {
  VideoMonitorState copy;
  {
    const std::lock_guard lock(shared_->mutex);
    copy = shared_->state;
  }
  const std::uint64_t sampled = shared_->last_sample_ms.load();
  if (sampled != 0) {
    const auto at = shared_->start + milliseconds(sampled);
    copy.sample_age = std::chrono::duration_cast<milliseconds>(MonitorClock::now() - at);
  }
  return copy;
}

void VideoMonitor::stop() {
  const std::lock_guard lock(thread_mutex_);
  thread_ = RetiringThread();
}

namespace {

VideoMonitor& process_monitor() {
  // The monitor's thread is retired when the monitor is destroyed at exit, so the joiner of
  // retired threads must outlive it: asking it for nothing makes it first, hence last to go.
  static VideoMonitor& monitor = []() -> VideoMonitor& {
    join_retired_threads();
    static VideoMonitor made;
    return made;
  }();
  return monitor;
}

}  // namespace

void touch_video_monitor() {
  process_monitor().touch();
}

VideoMonitorState video_monitor_snapshot() {
  return process_monitor().snapshot();
}

void stop_video_monitor() {
  process_monitor().stop();
}

}  // namespace vexo
