// How fast the decoding thread answers a seek, and what trying the failing hardware
// backends first costs at an opening. Everything goes through `decoding_thread_main` with the
// program's own decoder start, on a 1080p30 H.264 clip (20 s, a key frame every 2 s) that
// ffmpeg makes once in a temporary folder.
//
// (a) Seek: from sending a Seek to receiving the first frame set of its generation, at 20
//     random times, against `ffmpeg -ss T -i clip -frames:v 1 -f null -` at the same times
//     (median and p95 of each; goal: ours / ffmpeg at most 1.3).
// (b) Fallback: with nothing remembered, every hardware backend fails on a machine without
//     one, so the first frame comes after the failing starts; against those failing runs
//     alone plus the processor's first frame (goal at most 1.1). Once the processor is
//     remembered (a temporary acceleration file), against the processor alone (at most 1.1).
//
// When the engines cannot decode the clip here, each benchmark reports a skip with the
// status text. The summary with the ratios is printed after the table.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "run_quietly.h"
#include "video_decode/ffmpeg_discovery.h"
#include "video_decode/start_decoder.h"
#include "video_player/decoder_candidates.h"
#include "video_player/decoding_thread.h"
#include "video_player/remembered_acceleration.h"

namespace {

using Clock = std::chrono::steady_clock;
using kelo::video::DecoderConfig;
using kelo::video::VideoEngine;

constexpr int kSeekCount = 20;
constexpr int kOpenings = 5;
constexpr double kClipSeconds = 20.0;
constexpr auto kGiveUp = std::chrono::seconds(60);

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// A temporary folder, removed with its contents when dropped.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexo_seek_XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Made on first use; its folder goes when the process ends.
struct BenchClip {
  BenchClip() {
    ffmpeg = vexo::find_ffmpeg().value_or("/usr/bin/ffmpeg");
    file = dir.path() / "seek_1080p30.mp4";
    made = !dir.path().empty() && vexo::bench::run_quietly(vexo::bench::test_clip_command(
                                      ffmpeg.string(), kClipSeconds, file.string()));
  }
  ScratchDir dir;
  std::filesystem::path ffmpeg;
  std::filesystem::path file;
  bool made = false;
};

const BenchClip& bench_clip() {
  static const BenchClip clip;
  return clip;
}

DecoderConfig clip_config(const BenchClip& clip) {
  DecoderConfig config;
  config.ffmpeg_path = clip.ffmpeg;
  config.video_path = clip.file;
  config.tracks = {0};
  config.width = 1920;
  config.height = 1080;
  config.frame_rate = 30;
  config.engine = VideoEngine::Ffmpeg;
  return config;
}

// The player's side of one decoding thread: it sends the seeks and waits, woken by the
// repaint callback, for the frame sets.
class PlayerSide {
 public:
  PlayerSide(DecoderConfig config, vexo::AccelerationStore& store) {
    auto [frames_tx, frames_rx] = vexo::make_bounded_channel<vexo::FrameMessage>(8);
    auto [commands_tx, commands_rx] = vexo::make_channel<vexo::SeekCommand>();
    frames_ = std::move(frames_rx);
    commands_.emplace(std::move(commands_tx));
    vexo::DecodingThreadInputs inputs{std::move(config),
                                      std::move(frames_tx),
                                      std::move(commands_rx),
                                      [wake = wake_] {
                                        {
                                          const std::lock_guard lock(wake->mutex);
                                          ++wake->count;
                                        }
                                        wake->cv.notify_all();
                                      },
                                      status_,
                                      0.0};
    vexo::DecodingThreadServices services;
    services.acceleration = &store;
    thread_ = std::jthread([inputs = std::move(inputs), services](std::stop_token stop) mutable {
      vexo::decoding_thread_main(std::move(inputs), services, stop);
    });
  }
  ~PlayerSide() {
    commands_->send(vexo::Stop{});
    thread_.request_stop();
  }
  PlayerSide(const PlayerSide&) = delete;
  PlayerSide& operator=(const PlayerSide&) = delete;

  void seek(double time_s, std::uint64_t generation) {
    commands_->send(vexo::Seek{{true}, time_s, generation});
  }

  // Seconds from `since` to the first frame set of `generation`; nothing when the thread
  // reported an error or gave up.
  std::optional<double> wait_for(std::uint64_t generation, Clock::time_point since) {
    while (Clock::now() - since < kGiveUp) {
      for (;;) {
        auto got = frames_.try_receive();
        if (got.value) {
          if (got.value->generation == generation) return seconds_since(since);
          continue;  // an earlier seek's frames
        }
        if (got.closed) return std::nullopt;
        break;
      }
      if (error()) return std::nullopt;
      std::unique_lock lock(wake_->mutex);
      wake_->cv.wait_for(lock, std::chrono::milliseconds(1));
    }
    return std::nullopt;
  }

  std::optional<std::string> error() {
    const std::lock_guard lock(status_->mutex);
    return status_->status.error;
  }

 private:
  struct Wake {
    std::mutex mutex;
    std::condition_variable cv;
    std::uint64_t count = 0;
  };
  std::shared_ptr<Wake> wake_ = std::make_shared<Wake>();
  std::shared_ptr<kelo::video::SharedDecoderStatus> status_ =
      std::make_shared<kelo::video::SharedDecoderStatus>();
  vexo::BoundedReceiver<vexo::FrameMessage> frames_;
  std::optional<vexo::Sender<vexo::SeekCommand>> commands_;
  std::jthread thread_;
};

// One backend started alone and polled finely until it delivers or fails: what the thread's
// trial of that backend cannot beat.
struct Outcome {
  double seconds = 0;
  bool delivered = false;
};
Outcome run_backend_alone(const DecoderConfig& config, std::uint8_t backend) {
  const auto t0 = Clock::now();
  auto started = vexo::start_decoder(config, backend, 0.0, {true});
  if (!started) return {seconds_since(t0), false};
  while (Clock::now() - t0 < kGiveUp) {
    vexo::DecoderPoll polled = vexo::poll_decoder(*started, vexo::track_decoder_error);
    if (std::holds_alternative<vexo::DecoderFailed>(polled)) return {seconds_since(t0), false};
    if (std::holds_alternative<std::vector<kelo::video::Nv12Frame>>(polled)) {
      return {seconds_since(t0), true};
    }
    const bool ended = std::all_of(started->decoders.begin(), started->decoders.end(),
                                   [](const vexo::TrackDecoder& d) {
                                     return std::visit([](const auto& x) { return x.finished; }, d);
                                   });
    if (ended) return {seconds_since(t0), false};
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return {seconds_since(t0), false};
}

struct Figures {
  std::vector<double> seek_ours, seek_ffmpeg;
  std::vector<double> fallback_ours, fallback_peer;
  std::vector<double> remembered_ours, cpu_alone;
};
Figures& figures() {
  static Figures f;
  return f;
}

std::vector<double> seek_times() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> pick(0.5, kClipSeconds - 1.0);
  std::vector<double> times(kSeekCount);
  for (double& t : times) t = pick(rng);
  return times;
}

bool clip_ready(benchmark::State& state) {
  if (bench_clip().made) return true;
  state.SkipWithError("ffmpeg could not make the 1080p clip");
  return false;
}

void BM_SeekThroughThread(benchmark::State& state) {
  if (!clip_ready(state)) return;
  for (auto _ : state) {
    ScratchDir dir;
    vexo::AccelerationStore store(dir.path() / "acceleration.txt");
    store.remember(VideoEngine::Ffmpeg, 6);  // the seeks restart the backend that worked
    PlayerSide player(clip_config(bench_clip()), store);
    if (!player.wait_for(0, Clock::now())) {
      state.SkipWithError(("no first frames: " + player.error().value_or("?")).c_str());
      return;
    }
    std::vector<double> samples;
    std::uint64_t generation = 0;
    for (double t : seek_times()) {
      const auto sent = Clock::now();
      player.seek(t, ++generation);
      auto took = player.wait_for(generation, sent);
      if (!took) {
        state.SkipWithError(("a seek failed: " + player.error().value_or("?")).c_str());
        return;
      }
      samples.push_back(*took);
    }
    figures().seek_ours = samples;
    state.SetIterationTime(percentile(samples, 0.5));
    state.counters["median_ms"] = percentile(samples, 0.5) * 1e3;
    state.counters["p95_ms"] = percentile(samples, 0.95) * 1e3;
  }
}
BENCHMARK(BM_SeekThroughThread)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SeekFfmpegAlone(benchmark::State& state) {
  if (!clip_ready(state)) return;
  for (auto _ : state) {
    std::vector<double> samples;
    for (double t : seek_times()) {
      const auto t0 = Clock::now();
      if (!vexo::bench::run_quietly({bench_clip().ffmpeg.string(), "-hide_banner", "-loglevel",
                                     "error", "-ss", std::to_string(t), "-i",
                                     bench_clip().file.string(), "-frames:v", "1", "-f", "null",
                                     "-"})) {
        state.SkipWithError("ffmpeg did not decode the clip");
        return;
      }
      samples.push_back(seconds_since(t0));
    }
    figures().seek_ffmpeg = samples;
    state.SetIterationTime(percentile(samples, 0.5));
    state.counters["median_ms"] = percentile(samples, 0.5) * 1e3;
    state.counters["p95_ms"] = percentile(samples, 0.95) * 1e3;
  }
}
BENCHMARK(BM_SeekFfmpegAlone)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The opening's first frame set, `openings` times, each with the store `make_store` gives.
template <typename MakeStore>
std::optional<std::vector<double>> first_frames(benchmark::State& state, MakeStore make_store) {
  std::vector<double> samples;
  for (int i = 0; i < kOpenings; ++i) {
    ScratchDir dir;
    auto store = make_store(dir.path() / "acceleration.txt");
    const auto t0 = Clock::now();
    PlayerSide player(clip_config(bench_clip()), *store);
    auto took = player.wait_for(0, t0);
    if (!took) {
      state.SkipWithError(("no first frames: " + player.error().value_or("?")).c_str());
      return std::nullopt;
    }
    samples.push_back(*took);
  }
  return samples;
}

void BM_FallbackFirstFrames(benchmark::State& state) {
  if (!clip_ready(state)) return;
  for (auto _ : state) {
    auto samples = first_frames(state, [](const std::filesystem::path& file) {
      return std::make_unique<vexo::AccelerationStore>(file);
    });
    if (!samples) return;
    figures().fallback_ours = *samples;
    state.SetIterationTime(percentile(*samples, 0.5));
  }
}
BENCHMARK(BM_FallbackFirstFrames)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FailingRunsPlusProcessor(benchmark::State& state) {
  if (!clip_ready(state)) return;
  const DecoderConfig config = clip_config(bench_clip());
  for (auto _ : state) {
    std::vector<double> sums, cpu;
    for (int i = 0; i < kOpenings; ++i) {
      double sum = 0;
      for (std::uint8_t b : vexo::decoder_candidates(false, VideoEngine::Ffmpeg, {})) {
        const Outcome o = run_backend_alone(config, b);
        sum += o.seconds;
        if (o.delivered) {
          cpu.push_back(o.seconds);
          break;
        }
      }
      if (cpu.size() != static_cast<std::size_t>(i + 1)) {
        state.SkipWithError("no backend delivered");
        return;
      }
      sums.push_back(sum);
    }
    figures().fallback_peer = sums;
    figures().cpu_alone = cpu;
    state.SetIterationTime(percentile(sums, 0.5));
    state.counters["processor_alone_ms"] = percentile(cpu, 0.5) * 1e3;
  }
}
BENCHMARK(BM_FailingRunsPlusProcessor)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_RememberedFirstFrames(benchmark::State& state) {
  if (!clip_ready(state)) return;
  for (auto _ : state) {
    auto samples = first_frames(state, [](const std::filesystem::path& file) {
      // Remembered by an earlier run: the store reads it back from the file.
      vexo::AccelerationStore(file).remember(VideoEngine::Ffmpeg, 6);
      return std::make_unique<vexo::AccelerationStore>(file);
    });
    if (!samples) return;
    figures().remembered_ours = *samples;
    state.SetIterationTime(percentile(*samples, 0.5));
  }
}
BENCHMARK(BM_RememberedFirstFrames)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void print_ratio(const char* what, const std::vector<double>& ours, const std::vector<double>& peer,
                 double goal) {
  if (ours.empty() || peer.empty()) {
    std::printf("%s: not measured\n", what);
    return;
  }
  const double r = percentile(ours, 0.5) / percentile(peer, 0.5);
  std::printf("%s: ours %.1f ms, peer %.1f ms (medians), ratio %.2f (goal <= %.1f)\n", what,
              percentile(ours, 0.5) * 1e3, percentile(peer, 0.5) * 1e3, r, goal);
}

void print_summary() {
  const Figures& f = figures();
  std::printf("\n");
  print_ratio("Seek, median", f.seek_ours, f.seek_ffmpeg, 1.3);
  if (!f.seek_ours.empty() && !f.seek_ffmpeg.empty()) {
    std::printf("Seek, p95: ours %.1f ms, ffmpeg %.1f ms, ratio %.2f\n",
                percentile(f.seek_ours, 0.95) * 1e3, percentile(f.seek_ffmpeg, 0.95) * 1e3,
                percentile(f.seek_ours, 0.95) / percentile(f.seek_ffmpeg, 0.95));
  }
  print_ratio("Fallback, first frames vs failing runs + processor", f.fallback_ours,
              f.fallback_peer, 1.1);
  print_ratio("Remembered, first frames vs processor alone", f.remembered_ours, f.cpu_alone, 1.1);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_summary();
  return 0;
}
