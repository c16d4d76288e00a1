// The ffmpeg engine decoding a 1080p30 H.264 clip of 10 s on the processor backend, from the
// start until its channel closes, against the same ffmpeg command line piped into `cat` (the
// peer: what ffmpeg costs with nothing after it), timed in the same iteration.
//
//   BM_DecodeAgainstPeer   counters: engine_fps, peer_fps, their ratio (goal ≥ 0.9) and the
//                          engine's minor page faults per frame (the frame pool keeps a
//                          steady decode from faulting in a fresh buffer for each frame)

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "base/child_process.h"
#include "video_decode/ffmpeg_decoder.h"
#include "video_decode/start_decoder.h"

namespace {

constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;
constexpr double kRate = 30;

// Made once per run by ffmpeg itself, in a folder removed at exit.
struct Clip {
  std::filesystem::path dir;
  std::filesystem::path path;
  Clip() {
    std::string templ =
        (std::filesystem::temp_directory_path() / "vexo-video-bench-XXXXXX").string();
    dir = ::mkdtemp(templ.data());
    path = dir / "testsrc2_1080p30.mp4";
    auto child =
        vexo::spawn_child("/usr/bin/ffmpeg",
                          {"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                           "testsrc2=size=1920x1080:rate=30:duration=10", "-c:v", "libx264",
                           "-preset", "veryfast", "-pix_fmt", "yuv420p", path.string()},
                          vexo::ChildPipes{.capture_stdout = false, .capture_stderr = false});
    if (child) child->wait();
  }
  ~Clip() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

const Clip& clip() {
  static const Clip made;
  return made;
}

kelo::video::DecoderConfig bench_config() {
  kelo::video::DecoderConfig c;
  c.ffmpeg_path = "/usr/bin/ffmpeg";
  c.video_path = clip().path;
  c.tracks = {0};
  c.width = kWidth;
  c.height = kHeight;
  c.frame_rate = kRate;
  c.engine = kelo::video::VideoEngine::Ffmpeg;
  return c;
}

long minor_faults() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Frames the engine delivered.
std::size_t decode_with_engine(const kelo::video::DecoderConfig& config) {
  auto set = vexo::start_decoder(config, 6, 0, {});
  if (!set.ok() || set->decoders.empty()) return 0;
  auto& decoder = std::get<vexo::FfmpegDecoder>(set->decoders.front());
  std::size_t frames = 0;
  for (;;) {
    auto got = decoder.frames.try_receive();
    if (got.value) {
      benchmark::DoNotOptimize(got.value->data.data());
      ++frames;
    } else if (got.closed) {
      return frames;
    } else {
      // The decoding thread's own pace while it waits for a frame.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
}

void decode_with_peer(const kelo::video::DecoderConfig& config) {
  std::vector<std::string> args{"-c", "\"$0\" \"$@\" | cat >/dev/null",
                                config.ffmpeg_path.string()};
  const auto engine_args = vexo::ffmpeg_arguments(config, 6, 0, 0);
  args.insert(args.end(), engine_args.begin(), engine_args.end());
  auto child = vexo::spawn_child(
      "/bin/sh", args, vexo::ChildPipes{.capture_stdout = false, .capture_stderr = false});
  if (child) child->wait();
}

void BM_DecodeAgainstPeer(benchmark::State& st) {
  const auto config = bench_config();
  using Clock = std::chrono::steady_clock;
  double engine_s = 0, peer_s = 0;
  std::size_t frames = 0;
  long faults = 0;
  for (auto _ : st) {
    const auto t0 = Clock::now();
    decode_with_peer(config);
    const auto t1 = Clock::now();
    const long faults_before = minor_faults();
    frames += decode_with_engine(config);
    faults += minor_faults() - faults_before;
    const auto t2 = Clock::now();
    peer_s += std::chrono::duration<double>(t1 - t0).count();
    engine_s += std::chrono::duration<double>(t2 - t1).count();
    st.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  const double n = static_cast<double>(st.iterations());
  const double per_run = static_cast<double>(frames) / n;
  st.counters["frames"] = per_run;
  st.counters["engine_fps"] = static_cast<double>(frames) / engine_s;
  st.counters["peer_fps"] = per_run * n / peer_s;
  st.counters["ratio"] = peer_s / engine_s;
  st.counters["faults_per_frame"] =
      frames > 0 ? static_cast<double>(faults) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_DecodeAgainstPeer)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
