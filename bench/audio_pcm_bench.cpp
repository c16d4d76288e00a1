// The sound extraction of a 10-minute AAC track (a sawtooth sweep by sox, 44.1 kHz mono,
// encoded by ffmpeg) to 22050 Hz mono PCM in memory, against ffmpeg's own decode of the same
// file (`ffmpeg -vn -ac 1 -ar 22050 -f s16le -` into /dev/null), timed in the same iteration.
//
//   BM_ExtractAgainstFfmpeg   counters: engine_s, peer_s and ratio = engine / peer (goal ≤ 1.5)

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "audio_pcm/pcm_extraction.h"
#include "base/child_process.h"

namespace {

constexpr int kSeconds = 600;

int run(const char* program, const std::vector<std::string>& args) {
  auto child = vexo::spawn_child(
      program, args, vexo::ChildPipes{.capture_stdout = false, .capture_stderr = false});
  return child ? child->wait() : -1;
}

// Made once per run by sox and ffmpeg, in a folder removed at exit.
struct Track {
  std::filesystem::path dir;
  std::filesystem::path path;
  Track() {
    std::string templ = (std::filesystem::temp_directory_path() / "vexo-pcm-bench-XXXXXX").string();
    dir = ::mkdtemp(templ.data());
    const auto wav = dir / "sweep.wav";
    path = dir / "sweep_10min.mp4";
    run("/usr/bin/sox", {"-R", "-n", "-r", "44100", "-c", "1", "-b", "16", wav.string(), "synth",
                         std::to_string(kSeconds), "sawtooth", "60:240", "vol", "0.5"});
    run("/usr/bin/ffmpeg", {"-nostdin", "-loglevel", "error", "-i", wav.string(), "-c:a", "aac",
                            "-b:a", "96k", path.string()});
    std::filesystem::remove(wav);
  }
  ~Track() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

const Track& track() {
  static const Track made;
  return made;
}

void decode_with_peer(const std::filesystem::path& file) {
  run("/bin/sh",
      {"-c", "exec \"$0\" \"$@\" >/dev/null", "/usr/bin/ffmpeg", "-nostdin", "-loglevel", "error",
       "-i", file.string(), "-vn", "-ac", "1", "-ar", "22050", "-f", "s16le", "-"});
}

std::size_t extract(const std::filesystem::path& file) {
  auto [tx, rx] = vexo::make_channel<vexo::PcmMessage>();
  auto got = vexo::extract_pcm_audio(file, tx, std::stop_token{});
  return got ? got->samples.size() : 0;
}

void BM_ExtractAgainstFfmpeg(benchmark::State& st) {
  const auto& file = track().path;
  using Clock = std::chrono::steady_clock;
  double engine_s = 0, peer_s = 0;
  std::size_t samples = 0;
  for (auto _ : st) {
    const auto t0 = Clock::now();
    decode_with_peer(file);
    const auto t1 = Clock::now();
    samples = extract(file);
    const auto t2 = Clock::now();
    peer_s += std::chrono::duration<double>(t1 - t0).count();
    engine_s += std::chrono::duration<double>(t2 - t1).count();
    st.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  if (samples == 0) st.SkipWithError("the extraction failed");
  const double n = static_cast<double>(st.iterations());
  st.counters["samples"] = static_cast<double>(samples);
  st.counters["engine_s"] = engine_s / n;
  st.counters["peer_s"] = peer_s / n;
  st.counters["ratio"] = engine_s / peer_s;
}
BENCHMARK(BM_ExtractAgainstFfmpeg)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
