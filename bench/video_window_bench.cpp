// The video window on a real 1080p30 H.264 clip of 10 minutes (ffmpeg's testsrc2, made once
// and kept in the build folder), through `update_video_window` with the program's opener and
// the ffmpeg engine, the interface paced at 60 frames a second.
//
// (a) Linked playback at ×1 and ×2, and a scrub of the paused cursor at the pace of ×1: the
//     share of interface frames after the first second whose picture lies within one frame
//     of the asked time (goal at least 95 %); the cost of a playing frame that takes a new
//     picture (the update and its conversion) against an idle frame plus one conversion
//     measured alone (goal at most 1.2).
// (b) The conversion of a 1080p frame to RGBA on the pool against copying its RGBA bytes
//     into a reused buffer (goal at most 3).
// (c) A timeline click: from moving the paused cursor to the new picture on screen, against
//     the player's own seek asked directly at the same times (medians; goal at most 1.3).
// (d) Processor seconds of this process and its ffmpeg per second of playback at ×1, beside
//     `ffmpeg -re -i clip -f null -` over as long (from /proc and the child's rusage).
//
// When the clip cannot be made or opened here, each benchmark reports a skip with the reason.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_quietly.h"
#include "video_decode/ffmpeg_discovery.h"
#include "video_model/video_window.h"
#include "video_model/video_window_update.h"
#include "video_player/open_video.h"
#include "video_player/video_player.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr double kClipSeconds = 600.0;
constexpr double kFps = 30.0;
constexpr auto kUiFrame = std::chrono::microseconds(16667);
constexpr auto kGiveUp = std::chrono::seconds(30);

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Processor seconds of a process so far, from /proc/<pid>/stat.
double process_cpu_s(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const auto close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(line.substr(close + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
  unsigned long long utime = 0, stime = 0;
  fields >> utime >> stime;
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The children of this process whose name is "ffmpeg".
std::vector<pid_t> ffmpeg_children() {
  std::vector<pid_t> out;
  const pid_t self = ::getpid();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string line;
    std::getline(in, line);
    const auto open = line.find('(');
    const auto close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string state;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == self && line.substr(open + 1, close - open - 1) == "ffmpeg")
      out.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return out;
}

// Made once, kept in the build folder; written beside and renamed, never left half made.
struct BenchClip {
  BenchClip() {
    ffmpeg = vexo::find_ffmpeg().value_or("/usr/bin/ffmpeg");
    const fs::path dir = VEXO_BENCH_CACHE_DIR;
    file = dir / "window_1080p30_600s.mp4";
    std::error_code ec;
    if (fs::is_regular_file(file, ec)) {
      made = true;
      return;
    }
    fs::create_directories(dir, ec);
    const fs::path part = dir / "window_1080p30_600s.mp4.part";
    made = vexo::bench::run_quietly(
               vexo::bench::test_clip_command(ffmpeg.string(), kClipSeconds, part.string()))
               .has_value();
    if (made) fs::rename(part, file, ec);
    made = made && !ec;
  }
  fs::path ffmpeg;
  fs::path file;
  bool made = false;
};

const BenchClip& bench_clip() {
  static const BenchClip clip;
  return clip;
}

// The remembered backend goes to a private folder; the engine is ffmpeg.
struct Environment {
  Environment() {
    std::string pattern = (fs::temp_directory_path() / "vexo_window_bench_XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) home = pattern;
    ::setenv("LOCALAPPDATA", home.c_str(), 1);
    vexo::set_video_engine(kelo::video::VideoEngine::Ffmpeg);
  }
  ~Environment() {
    std::error_code ec;
    if (!home.empty()) fs::remove_all(home, ec);
  }
  fs::path home;
};

// The interface's wake, which the loops below wait on between their paced frames.
struct Wakes {
  std::mutex mutex;
  std::condition_variable cv;
  std::uint64_t count = 0;
  void wake() {
    {
      const std::lock_guard lock(mutex);
      ++count;
    }
    cv.notify_all();
  }
  void wait_a_little(std::chrono::microseconds most) {
    std::unique_lock lock(mutex);
    const std::uint64_t seen = count;
    cv.wait_for(lock, most, [&] { return count != seen; });
  }
};

// A window on the clip with its session (10 minutes), opened and showing its first frame.
struct WindowOnClip {
  vexo::Dataset session;
  vexo::VideoWindow window;
  double cursor = 0.0;
  std::shared_ptr<Wakes> wakes = std::make_shared<Wakes>();
  double last_converted = vexo::kNoTime;
  vexo::RgbaImage picture;

  explicit WindowOnClip(const fs::path& clip)
      : window(vexo::new_video_window(vexo::VideoSource{clip, std::nullopt, 0.0, false})) {
    for (int i = 0; i <= static_cast<int>(kClipSeconds * 10); ++i) session.time.push_back(i / 10.0);
  }

  vexo::VideoUpdateRequests update(Clock::time_point now) {
    return vexo::update_video_window(
        window, vexo::VideoUpdateInputs{session, now, [w = wakes] { w->wake(); }}, cursor);
  }

  // What the pane does with a new picture: its conversion to RGBA for the upload.
  bool take_picture() {
    if (!window.player || !window.player->current) return false;
    const double t = window.player->current->time_s;
    if (t == last_converted) return false;
    last_converted = t;
    return vexo::current_frame_rgba_into(window.player->current->frames, picture);
  }

  const vexo::VideoPlayer* player() const { return window.player ? &*window.player : nullptr; }

  // Steps until the picture of `video_s` is shown (within one frame), or the give-up time.
  std::optional<double> settle_at(double video_s) {
    const auto t0 = Clock::now();
    cursor = video_s;
    while (Clock::now() - t0 < kGiveUp) {
      update(Clock::now());
      if (window.open_error) return std::nullopt;
      if (shows(video_s)) {
        take_picture();
        return seconds_since(t0);
      }
      wakes->wait_a_little(std::chrono::milliseconds(2));
    }
    return std::nullopt;
  }

  bool shows(double video_s) const {
    const auto* p = player();
    return p && p->current && !p->inflight_seek &&
           std::abs(p->current->time_s - video_s) <= 1.0 / kFps + 1e-6;
  }
};

std::string skip_reason(const WindowOnClip& w) {
  if (w.window.open_error) return *w.window.open_error;
  if (const auto* p = w.player()) {
    const auto status = vexo::decoder_status(p->status);
    if (status.error) return *status.error;
  }
  return "the clip shows no picture";
}

struct PlayedRun {
  double within_share = 0;
  double lag_ms = 0;            // median of the asked time less the shown frame's
  double half_rate_share = 0;   // of the counted frames, asked at every second frame
  float shown_fps = 0;          // as the run ends
  double playing_frame_ms = 0;  // frames that took a new picture
  std::size_t frames = 0;
};

// Plays (or scrubs, paused) for `seconds` at the interface's pace.
PlayedRun play(WindowOnClip& w, double rate, bool scrub, double seconds) {
  PlayedRun run;
  std::size_t counted = 0, within = 0;
  std::vector<double> picture_frame_ms, lag_ms;
  std::size_t half_rate = 0;
  w.window.rate = rate;
  w.window.playing = !scrub;
  const auto t0 = Clock::now();
  auto next = t0;
  auto last = t0;
  while (Clock::now() - t0 < std::chrono::duration<double>(seconds)) {
    std::this_thread::sleep_until(next);
    next += kUiFrame;
    const auto now = Clock::now();
    if (scrub) w.cursor += std::chrono::duration<double>(now - last).count() * rate;
    last = now;
    const auto begin = Clock::now();
    w.update(now);
    const bool converted = w.take_picture();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    if (converted) picture_frame_ms.push_back(ms);
    if (std::chrono::duration<double>(now - t0).count() < 1.0) continue;
    ++counted;
    if (w.window.half_rate) ++half_rate;
    const auto* p = w.player();
    if (!p || !p->current) continue;
    const double lag = w.window.clock_s - p->current->time_s;
    lag_ms.push_back(1000.0 * lag);
    if (std::abs(lag) <= 1.0 / kFps + 1e-6) ++within;
  }
  run.shown_fps = w.window.shown_fps;
  // Paused as a user would pause: a moment passes before the next move, so the player's pace
  // estimate is at rest when the cursor jumps.
  w.window.playing = false;
  for (int i = 0; i < 30; ++i) {
    std::this_thread::sleep_for(kUiFrame);
    w.update(Clock::now());
  }
  run.within_share = counted ? static_cast<double>(within) / static_cast<double>(counted) : 0;
  run.playing_frame_ms = median(picture_frame_ms);
  run.lag_ms = median(lag_ms);
  run.half_rate_share = counted ? static_cast<double>(half_rate) / static_cast<double>(counted) : 0;
  run.frames = counted;
  return run;
}

// The update of a paused window whose picture is settled, per frame.
double idle_frame_ms(WindowOnClip& w, int frames) {
  std::vector<double> ms;
  for (int i = 0; i < frames; ++i) {
    const auto begin = Clock::now();
    w.update(begin);
    w.take_picture();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
  }
  return median(ms);
}

// One conversion of the shown 1080p frame, alone.
double conversion_ms(const WindowOnClip& w, int times) {
  vexo::RgbaImage out;
  std::vector<double> ms;
  for (int i = 0; i < times; ++i) {
    const auto begin = Clock::now();
    vexo::current_frame_rgba_into(w.window.player->current->frames, out);
    benchmark::DoNotOptimize(out.pixels.data());
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
  }
  return median(ms);
}

void BM_LinkedPlaybackAndScrub(benchmark::State& state) {
  const Environment env;
  const BenchClip& clip = bench_clip();
  if (!clip.made) return state.SkipWithError("ffmpeg could not make the clip");
  for (auto _ : state) {
    WindowOnClip w(clip.file);
    if (!w.settle_at(30.0)) return state.SkipWithError(skip_reason(w).c_str());
    // A second paused: the decoder has filled the ring and waits, as it does when idle.
    for (int i = 0; i < 60; ++i) {
      std::this_thread::sleep_for(kUiFrame);
      w.update(Clock::now());
    }
    const double idle = idle_frame_ms(w, 200);
    const double conversion = conversion_ms(w, 30);

    // Each run starts from its picture on screen, as playback starts from a paused window.
    if (!w.settle_at(60.0)) return state.SkipWithError("no picture after the jump to 60 s");
    const PlayedRun x1 = play(w, 1.0, false, 10.0);
    if (!w.settle_at(200.0)) return state.SkipWithError("no picture after the jump to 200 s");
    const PlayedRun x2 = play(w, 2.0, false, 10.0);
    if (!w.settle_at(400.0)) return state.SkipWithError("no picture after the jump to 400 s");
    const PlayedRun scrub = play(w, 1.0, true, 10.0);

    state.counters["x1_within_pct"] = 100.0 * x1.within_share;
    state.counters["x2_within_pct"] = 100.0 * x2.within_share;
    state.counters["scrub_within_pct"] = 100.0 * scrub.within_share;
    state.counters["idle_ms"] = idle;
    state.counters["conversion_ms"] = conversion;
    state.counters["x1_frame_ms"] = x1.playing_frame_ms;
    state.counters["x2_frame_ms"] = x2.playing_frame_ms;
    state.counters["x1_vs_idle_plus_conv"] = x1.playing_frame_ms / (idle + conversion);
    state.counters["x2_vs_idle_plus_conv"] = x2.playing_frame_ms / (idle + conversion);
    state.counters["x1_lag_ms"] = x1.lag_ms;
    state.counters["x2_lag_ms"] = x2.lag_ms;
    state.counters["scrub_lag_ms"] = scrub.lag_ms;
    state.counters["x1_half_rate_pct"] = 100.0 * x1.half_rate_share;
    state.counters["x2_half_rate_pct"] = 100.0 * x2.half_rate_share;
    state.counters["x1_shown_fps"] = x1.shown_fps;
    state.counters["downgrades"] = w.window.downgrades;
  }
}
BENCHMARK(BM_LinkedPlaybackAndScrub)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A 1080p NV12 picture of a smooth pattern.
kelo::video::Nv12Frame pattern_frame() {
  constexpr std::uint32_t w = 1920, h = 1080;
  std::vector<std::uint8_t> bytes(kelo::video::nv12_frame_bytes(w, h));
  for (std::uint32_t r = 0; r < h; ++r)
    for (std::uint32_t c = 0; c < w; ++c) bytes[std::size_t{r} * w + c] = (r + 3 * c) & 0xff;
  for (std::size_t i = std::size_t{w} * h; i < bytes.size(); ++i) bytes[i] = (i * 7) & 0xff;
  kelo::video::Nv12Frame f;
  f.width = w;
  f.height = h;
  f.data = kelo::video::FrameBytes::copy_of(bytes);
  return f;
}

void BM_ConversionAgainstCopy(benchmark::State& state) {
  std::vector<kelo::video::Nv12Frame> frames;
  frames.push_back(pattern_frame());
  vexo::RgbaImage out;
  vexo::current_frame_rgba_into(frames, out);  // sized once, as the window's scratch is
  const std::vector<std::uint8_t> rgba(out.pixels.size(), 7);
  std::vector<std::uint8_t> copy(rgba.size());
  std::vector<double> convert_ms, copy_ms;
  for (auto _ : state) {
    auto begin = Clock::now();
    vexo::current_frame_rgba_into(frames, out);
    benchmark::DoNotOptimize(out.pixels.data());
    convert_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    begin = Clock::now();
    std::memcpy(copy.data(), rgba.data(), rgba.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
    copy_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
  }
  state.counters["convert_ms"] = median(convert_ms);
  state.counters["copy_ms"] = median(copy_ms);
  state.counters["ratio"] = median(convert_ms) / median(copy_ms);
}
BENCHMARK(BM_ConversionAgainstCopy)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// The player alone, asked for `video_s` every wake, until its picture is there.
std::optional<double> player_seek(vexo::VideoPlayer& player, Wakes& wakes, double video_s) {
  const auto t0 = Clock::now();
  while (Clock::now() - t0 < kGiveUp) {
    vexo::video_player_update(player, video_s);
    if (player.current && !player.inflight_seek &&
        std::abs(player.current->time_s - video_s) <= 1.0 / kFps + 1e-6)
      return seconds_since(t0);
    wakes.wait_a_little(std::chrono::milliseconds(2));
  }
  return std::nullopt;
}

void BM_TimelineClickAgainstPlayerSeek(benchmark::State& state) {
  const Environment env;
  const BenchClip& clip = bench_clip();
  if (!clip.made) return state.SkipWithError("ffmpeg could not make the clip");
  for (auto _ : state) {
    WindowOnClip w(clip.file);
    if (!w.settle_at(5.0)) return state.SkipWithError(skip_reason(w).c_str());
    auto wakes = std::make_shared<Wakes>();
    auto opened = vexo::open_video_player(
        clip.file, w.window.decode_cap, [wakes] { wakes->wake(); }, std::nullopt, 5.0);
    if (!opened) return state.SkipWithError(opened.error().c_str());
    vexo::VideoPlayer player = std::move(opened).value();
    if (!player_seek(player, *wakes, 5.0)) return state.SkipWithError("the player shows nothing");

    std::mt19937 random(7);
    std::uniform_real_distribution<double> anywhere(10.0, kClipSeconds - 10.0);
    std::vector<double> click_s, seek_s;
    for (int i = 0; i < 15; ++i) {
      const double t = std::round(anywhere(random) * kFps) / kFps + 0.25 / kFps;
      if (auto s = w.settle_at(t)) click_s.push_back(*s);
      if (auto s = player_seek(player, *wakes, t)) seek_s.push_back(*s);
    }
    if (click_s.empty() || seek_s.empty()) return state.SkipWithError("seeks gave no picture");
    state.counters["click_median_ms"] = 1000.0 * median(click_s);
    state.counters["seek_median_ms"] = 1000.0 * median(seek_s);
    state.counters["ratio"] = median(click_s) / median(seek_s);
  }
}
BENCHMARK(BM_TimelineClickAgainstPlayerSeek)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

void BM_ProcessorPerSecondOfPlayback(benchmark::State& state) {
  const Environment env;
  const BenchClip& clip = bench_clip();
  if (!clip.made) return state.SkipWithError("ffmpeg could not make the clip");
  constexpr double kSeconds = 10.0;
  for (auto _ : state) {
    WindowOnClip w(clip.file);
    if (!w.settle_at(100.0)) return state.SkipWithError(skip_reason(w).c_str());
    // Once playing, the decoder that plays on is the one measured.
    w.window.playing = true;
    for (int i = 0; i < 60; ++i) {
      w.update(Clock::now());
      w.take_picture();
      std::this_thread::sleep_for(kUiFrame);
    }
    const auto children = ffmpeg_children();
    const double self0 = process_cpu_s(::getpid());
    double child0 = 0;
    for (pid_t c : children) child0 += process_cpu_s(c);
    const auto t0 = Clock::now();
    play(w, 1.0, false, kSeconds);
    const double wall = seconds_since(t0);
    const double self = process_cpu_s(::getpid()) - self0;
    double child = -child0;
    for (pid_t c : children) child += process_cpu_s(c);

    const auto peer = vexo::bench::run_quietly(
        {clip.ffmpeg.string(), "-hide_banner", "-loglevel", "error", "-re", "-ss", "100", "-t",
         std::to_string(kSeconds), "-i", clip.file.string(), "-f", "null", "-"});
    state.counters["ours_cpu_per_s"] = self / wall;
    state.counters["our_ffmpeg_cpu_per_s"] = child / wall;
    state.counters["ffmpeg_children"] = static_cast<double>(children.size());
    if (peer) {
      state.counters["peer_ffmpeg_cpu_per_s"] = *peer / kSeconds;
      state.counters["total_vs_peer"] = (self + child) / wall / (*peer / kSeconds);
    }
  }
}
BENCHMARK(BM_ProcessorPerSecondOfPlayback)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
