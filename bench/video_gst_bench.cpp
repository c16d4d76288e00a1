// Decoding a 10 s 1080p30 H.264 clip on the processor through the program's GStreamer
// pipeline (backend 2, frames copied out of the sink and sent over the player's channel of 8)
// until its channel closes, against gst-launch-1.0 running the same elements into a fakesink,
// timed in the same run. The clip is made once by ffmpeg in a temporary folder.
// Counters: fps_pipeline, fps_gst_launch and their ratio (pipeline / gst-launch).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "video_gst/gst_pipeline.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFrames = 300;

const fs::path& clip_1080p() {
  static const fs::path path = [] {
    const fs::path p = fs::temp_directory_path() / "vexo_video_gst_bench_1080p30.mp4";
    const std::string command =
        "ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=10 "
        "-c:v libx264 -preset veryfast -pix_fmt yuv420p '" +
        p.string() + "'";
    if (std::system(command.c_str()) != 0) return fs::path();
    return p;
  }();
  return path;
}

// Frames decoded, or -1 when the pipeline failed.
int decode_through_pipeline(const fs::path& clip) {
  auto built = vexo::build_gstreamer_pipeline(clip, 0, 2, std::nullopt, 0, 8);
  if (!built) return -1;
  int frames = 0;
  for (;;) {
    auto got = built->frames.try_receive();
    if (got.value) {
      benchmark::DoNotOptimize(got.value->data.data());
      ++frames;
    } else if (got.closed) {
      break;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return frames;
}

bool decode_with_gst_launch(const fs::path& clip) {
  const std::string command = "gst-launch-1.0 -q filesrc location='" + clip.string() +
                              "' ! qtdemux ! h264parse ! avdec_h264 ! videoconvertscale ! "
                              "video/x-raw,format=NV12 ! fakesink sync=false >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

void BM_DecodeH264_1080p(benchmark::State& state) {
  const fs::path& clip = clip_1080p();
  if (clip.empty()) {
    state.SkipWithError("ffmpeg could not make the clip");
    return;
  }
  double pipeline_s = 0;
  double launch_s = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const int frames = decode_through_pipeline(clip);
    const auto t1 = Clock::now();
    const bool launched = decode_with_gst_launch(clip);
    const auto t2 = Clock::now();
    if (frames != kFrames || !launched) {
      state.SkipWithError("a decode failed or lost frames");
      return;
    }
    pipeline_s += std::chrono::duration<double>(t1 - t0).count();
    launch_s += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  const double n = static_cast<double>(state.iterations());
  const double fps_pipeline = kFrames * n / pipeline_s;
  const double fps_launch = kFrames * n / launch_s;
  state.counters["fps_pipeline"] = fps_pipeline;
  state.counters["fps_gst_launch"] = fps_launch;
  state.counters["ratio"] = fps_pipeline / fps_launch;
}
BENCHMARK(BM_DecodeH264_1080p)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
