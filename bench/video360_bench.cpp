// A 1280 x 720 view of a 360 video rendered on the processor (8 threads), against ffmpeg's
// v360 filter making the same view with -filter_threads 8, timed in the same iteration.
// ffmpeg's start-up is removed by running it for 300 and for 30 frames and taking the
// difference; its input comes from lavfi's nullsrc, so no decoding is counted on either side.
//
//   BM_EacTableAgainstV360    the third request of a view (through its kept table) from two
//                             4096 x 1344 tracks, against v360=eac:flat on 4032 x 2688
//                             (goal: ratio <= 1.5)
//   BM_EacDirectAgainstV360   the first request (every pixel sampled directly) (goal <= 3)
//   BM_LrvTableAgainstV360    a 2048 x 1024 dual fisheye through its table, against
//                             v360=dfisheye:flat (goal <= 1.5); the first request as well
//   BM_SeamAgainstDirect      one seam measurement against one direct render (reported)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "kelo-video/eac_layout.h"
#include "run_quietly.h"
#include "stitch/stitch.h"
#include "video360/render_360.h"

namespace {

using Clock = std::chrono::steady_clock;
using vexo::Frames;

constexpr std::uint32_t kOutW = 1280, kOutH = 720;
constexpr vexo::ViewAngles kView{30, 10, 90};
constexpr int kOurFrames = 40;

kelo::video::Nv12Frame textured(std::uint32_t w, std::uint32_t h, int seed) {
  kelo::video::Nv12Frame f;
  f.width = w;
  f.height = h;
  f.data = kelo::video::FrameBytes(kelo::video::nv12_frame_bytes(w, h));
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      f.data[std::size_t{y} * w + x] =
          static_cast<std::uint8_t>(128 + 90 * std::sin(x * 0.031 + seed) * std::cos(y * 0.017));
  const std::size_t luma = std::size_t{w} * h;
  for (std::size_t i = luma; i < f.data.size(); ++i)
    f.data[i] = static_cast<std::uint8_t>(128 + 60 * std::sin(i * 0.0007 + seed));
  return f;
}

const Frames& eac_frames() {
  static const Frames frames = [] {
    Frames f;
    f.push_back(textured(4096, 1344, 1));
    f.push_back(textured(4096, 1344, 2));
    return f;
  }();
  return frames;
}
const kelo::video::EacLayout& eac_layout() {
  static const kelo::video::EacLayout l = *kelo::video::eac_layout_for(4096, 1344, 32, 1408);
  return l;
}
const Frames& lrv_frames() {
  static const Frames frames = [] {
    Frames f;
    f.push_back(textured(2048, 1024, 3));
    return f;
  }();
  return frames;
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// ffmpeg's seconds per frame for a v360 filter on a nullsrc input of that size; negative
// when ffmpeg could not run.
double v360_seconds_per_frame(const std::string& input_size, const std::string& filter) {
  const auto run = [&](int frames) {
    const Clock::time_point start = Clock::now();
    const auto cpu = vexo::bench::run_quietly(
        {"/usr/bin/ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-filter_threads",
         "8", "-f", "lavfi", "-i", "nullsrc=s=" + input_size + ":r=30,format=yuv420p", "-vf",
         filter, "-frames:v", std::to_string(frames), "-f", "null", "-"});
    return cpu ? seconds_since(start) : -1.0;
  };
  // The shortest of three runs each: the machine is shared, and others only ever add time.
  double long_run = run(300), short_run = run(30);
  for (int i = 0; i < 2; ++i) {
    long_run = std::min(long_run, run(300));
    short_run = std::min(short_run, run(30));
  }
  if (long_run < 0 || short_run < 0) return -1;
  return (long_run - short_run) / 270;
}

std::string flat_view(const std::string& input) {
  // ffmpeg's pitch points up; its v_fov is the one our aspect implies.
  const double v_fov = 2 * std::atan(std::tan(kView.fov * M_PI / 360) * kOutH / kOutW) * 180 / M_PI;
  return "v360=input=" + input + ":output=flat:w=" + std::to_string(kOutW) + ":h=" + std::to_string(kOutH) +
         ":yaw=" + std::to_string(kView.yaw) + ":pitch=" + std::to_string(-kView.pitch) +
         ":h_fov=" + std::to_string(kView.fov) + ":v_fov=" + std::to_string(v_fov);
}

// Our seconds per picture over kOurFrames renders, the best of three batches; `fresh` starts every render from an empty
// cache (the first request), otherwise the view's table is made first.
template <class Render>
double our_seconds_per_frame(bool fresh, const Render& render) {
  vexo::ViewCache cache;
  if (!fresh)
    for (int i = 0; i < 2; ++i) render(cache);
  double best = 1e9;
  for (int batch = 0; batch < 3; ++batch) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kOurFrames; ++i) {
      if (fresh) cache = {};
      benchmark::DoNotOptimize(render(cache));
    }
    best = std::min(best, seconds_since(start) / kOurFrames);
  }
  return best;
}

void report(benchmark::State& state, double ours, double peer) {
  state.counters["ours_ms"] = ours * 1e3;
  state.counters["v360_ms"] = peer * 1e3;
  state.counters["ratio"] = peer > 0 ? ours / peer : -1;
}

auto render_eac = [](vexo::ViewCache& cache) {
  return vexo::render_360_views_eac(cache, eac_layout(), eac_frames(), kView, kOutW, kOutH,
                                    std::nullopt, std::nullopt);
};
auto render_lrv = [](vexo::ViewCache& cache) {
  return vexo::render_360_views(cache, lrv_frames(), kOutW, kOutH, kView, std::nullopt);
};

void BM_EacTableAgainstV360(benchmark::State& state) {
  for (auto _ : state)
    report(state, our_seconds_per_frame(false, render_eac),
           v360_seconds_per_frame("4032x2688", flat_view("eac")));
}
BENCHMARK(BM_EacTableAgainstV360)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EacDirectAgainstV360(benchmark::State& state) {
  for (auto _ : state)
    report(state, our_seconds_per_frame(true, render_eac),
           v360_seconds_per_frame("4032x2688", flat_view("eac")));
}
BENCHMARK(BM_EacDirectAgainstV360)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LrvTableAgainstV360(benchmark::State& state) {
  for (auto _ : state) {
    const double peer =
        v360_seconds_per_frame("2048x1024", flat_view("dfisheye:ih_fov=182.48:iv_fov=182.48"));
    report(state, our_seconds_per_frame(false, render_lrv), peer);
    state.counters["first_request_ms"] = our_seconds_per_frame(true, render_lrv) * 1e3;
  }
}
BENCHMARK(BM_LrvTableAgainstV360)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SeamAgainstDirect(benchmark::State& state) {
  const std::vector<std::uint8_t> profile(64, 24);
  eac_frames();  // made on first use: not part of the measurement
  for (auto _ : state) {
    constexpr int kRuns = 10;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kRuns; ++i)
      benchmark::DoNotOptimize(
          vexo::stitch_cube_face_seams(eac_layout(), eac_frames(), profile, 1.0f));
    const double seam = seconds_since(start) / kRuns;
    const Clock::time_point one_start = Clock::now();
    for (int i = 0; i < kRuns; ++i)
      benchmark::DoNotOptimize(
          vexo::stitch_cube_face_seams(eac_layout(), eac_frames(), profile, 1.0f, 1));
    const double one_thread = seconds_since(one_start) / kRuns;
    const double direct = our_seconds_per_frame(true, render_eac);
    state.counters["seam_ms"] = seam * 1e3;
    state.counters["seam_1t_ms"] = one_thread * 1e3;
    state.counters["direct_ms"] = direct * 1e3;
    state.counters["ratio"] = seam / direct;
  }
}
BENCHMARK(BM_SeamAgainstDirect)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
