// The recorder on 300 frames of 1280×720 at 30 fps.
// (a) start_recorder / send_frame / stop_recorder into an MP4 file, against gst-launch-1.0
//     running OpenH264 with the same settings into mp4mux on the same pictures (an I420 file
//     read through rawvideoparse, so GStreamer is spared the RGB conversion), timed in the
//     same run. Counters: fps_recorder, fps_gst_launch and ratio (recorder time / gst time).
// (b) The RGB → I420 conversion of one frame against a memcpy of the same frame.
//     Counter: ratio (conversion time / memcpy time).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "recorder/recorder.h"
#include "recorder/rgb_to_i420.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The gst-launch command in record_with_gst_launch spells out 1280, 720 and 30/1 as text, so a
// change of size here has to be made there too. One RGB frame takes 1280 * 720 * 3 = 2,764,800
// bytes, and the 300 kept in memory about 829 MB.
constexpr std::size_t kW = 1280;
constexpr std::size_t kH = 720;
constexpr std::size_t kFrames = 300;

// Colour bars with a square that crosses the picture, so that every frame has motion.
vexo::RecordFrame picture(std::size_t index) {
  static constexpr std::uint8_t bars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255},
                                              {0, 255, 0},     {255, 0, 255}, {255, 0, 0},
                                              {0, 0, 255},     {0, 0, 0}};
  vexo::RecordFrame f{std::vector<std::uint8_t>(kW * kH * 3), kW, kH};
  // The left edge moves 4 pixels a frame, and the modulo keeps the 64-pixel square inside the
  // picture. Frame 299 puts it at 1196, short of the wrap at 1216.
  const std::size_t sx = (index * 4) % (kW - 64);
  for (std::size_t y = 0; y < kH; ++y) {
    for (std::size_t x = 0; x < kW; ++x) {
      std::uint8_t* p = &f.pixels[(y * kW + x) * 3];
      const bool square = y >= 200 && y < 264 && x >= sx && x < sx + 64;
      // x * 8 / kW picks one of eight bars, each 160 pixels wide: x = 159 gives 0, x = 160 gives 1
      // and x = 1279 gives 7.
      for (int c = 0; c < 3; ++c) p[c] = square ? 128 : bars[x * 8 / kW][c];
    }
  }
  return f;
}

// Built on the first call and kept until exit. BM_Record720p reaches it through i420_file before
// its clock starts, so drawing the pictures is not timed.
const std::vector<vexo::RecordFrame>& frames() {
  static const std::vector<vexo::RecordFrame> all = [] {
    std::vector<vexo::RecordFrame> v;
    for (std::size_t i = 0; i < kFrames; ++i) v.push_back(picture(i));
    return v;
  }();
  return all;
}

// Writes the converted frames back to back with no header, which is why the reader must be told
// the size and format. A failed open or write leaves the stream in a failed state, so one test at
// the end covers the whole loop; an empty path reports it.
fs::path i420_file() {
  const fs::path p = fs::temp_directory_path() / "vexo_recorder_bench_720p.i420";
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  vexo::I420Picture pic;
  for (const auto& f : frames()) {
    pic.resize(kW, kH);
    vexo::rgb_to_i420(f.pixels, kW, kH, pic.y(), pic.u(), pic.v());
    out.write(reinterpret_cast<const char*>(pic.data.data()),
              static_cast<std::streamsize>(pic.data.size()));
  }
  return out ? p : fs::path();
}

// Samples written, or -1. A frame the channel refuses is offered again, so that both sides
// encode the same 300 pictures.
long record_through_recorder(const fs::path& out) {
  vexo::Recorder rec = vexo::start_recorder(out, 30);
  for (const auto& f : frames()) {
    // The waits between offers count towards the recorder's measured time, as they fall between t0
    // and t1.
    for (;;) {
      const auto sent = vexo::send_frame(rec, f);
      if (sent == vexo::FrameSend::sent) break;
      if (sent == vexo::FrameSend::ended) return -1;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  // Stopping belongs to the timed work, as the gst-launch side is also timed until its file is
  // finished.
  const auto samples = vexo::stop_recorder(std::move(rec));
  return samples ? static_cast<long>(*samples) : -1;
}

bool record_with_gst_launch(const fs::path& in, const fs::path& out) {
  const std::string command =
      "gst-launch-1.0 -q filesrc location='" + in.string() +
      "' ! rawvideoparse width=1280 height=720 format=i420 framerate=30/1 ! openh264enc "
      "usage-type=camera bitrate=120000 max-bitrate=120000 rate-control=quality "
      "enable-frame-skip=true qp-min=0 qp-max=51 gop-size=0 multi-thread=0 complexity=medium "
      "scene-change-detection=true adaptive-quantization=true background-detection=true "
      "enable-denoise=false ! h264parse ! mp4mux ! filesink location='" +
      out.string() + "' >/dev/null 2>&1";
  // std::system waits for the shell to return, so the measured time includes starting the process
  // as well as encoding.
  return std::system(command.c_str()) == 0;
}

void BM_Record720p(benchmark::State& state) {
  const fs::path raw = i420_file();
  if (raw.empty()) {
    state.SkipWithError("could not write the I420 input");
    return;
  }
  const fs::path ours = fs::temp_directory_path() / "vexo_recorder_bench_ours.mp4";
  const fs::path theirs = fs::temp_directory_path() / "vexo_recorder_bench_gst.mp4";
  double ours_s = 0;
  double gst_s = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const long samples = record_through_recorder(ours);
    const auto t1 = Clock::now();
    const bool launched = record_with_gst_launch(raw, theirs);
    const auto t2 = Clock::now();
    // Leaving before the sums are updated keeps a failed pass out of both totals.
    if (samples <= 0 || !launched) {
      state.SkipWithError(samples <= 0 ? "the recording failed" : "gst-launch-1.0 failed");
      break;
    }
    ours_s += std::chrono::duration<double>(t1 - t0).count();
    gst_s += std::chrono::duration<double>(t2 - t1).count();
    // The time reported for the benchmark is the recorder's alone; the gst-launch run shows up in
    // the counters.
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  // With an error_code, remove does not throw when an output was never created.
  std::error_code ec;
  fs::remove(raw, ec);
  fs::remove(ours, ec);
  fs::remove(theirs, ec);
  // A failure in the first pass leaves both totals at zero, and the divisions below need them
  // positive.
  if (ours_s <= 0 || gst_s <= 0) return;
  const double n = static_cast<double>(state.iterations());
  // The totals span every pass: 3 passes taking 4.5 s together give 300 * 3 / 4.5 = 200 fps. A
  // ratio below 1 means the recorder was faster.
  state.counters["fps_recorder"] = kFrames * n / ours_s;
  state.counters["fps_gst_launch"] = kFrames * n / gst_s;
  state.counters["ratio"] = ours_s / gst_s;
}
BENCHMARK(BM_Record720p)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_RgbToI420VsMemcpy(benchmark::State& state) {
  const auto& rgb = frames().front().pixels;
  vexo::I420Picture pic;
  // Both destinations are allocated before the timing starts, so neither side pays for it.
  pic.resize(kW, kH);
  std::vector<std::uint8_t> copy(rgb.size());
  constexpr int kRounds = 20;
  double convert_s = 0;
  double copy_s = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kRounds; ++i) {
      vexo::rgb_to_i420(rgb, kW, kH, pic.y(), pic.u(), pic.v());
      // Makes the compiler treat the written memory as observed, so that repeating the same work
      // 20 times is not folded into one.
      benchmark::ClobberMemory();
    }
    const auto t1 = Clock::now();
    for (int i = 0; i < kRounds; ++i) {
      std::memcpy(copy.data(), rgb.data(), rgb.size());
      benchmark::ClobberMemory();
    }
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(pic.data.data());
    benchmark::DoNotOptimize(copy.data());
    convert_s += std::chrono::duration<double>(t1 - t0).count();
    copy_s += std::chrono::duration<double>(t2 - t1).count();
    // Divided by the rounds to report one conversion rather than a batch of 20.
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count() / kRounds);
  }
  state.counters["convert_ms"] =
      1000.0 * convert_s / (kRounds * static_cast<double>(state.iterations()));
  state.counters["memcpy_ms"] =
      1000.0 * copy_s / (kRounds * static_cast<double>(state.iterations()));
  // Both sums cover the same number of rounds, so the count cancels out.
  state.counters["ratio"] = convert_s / copy_s;
}
BENCHMARK(BM_RgbToI420VsMemcpy)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
