#pragma once
// ffmpeg's own decode of a file's sound, and ffprobe's start time of it: what the extraction is
// compared with.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/child_process.h"

namespace vexo::testing {

inline std::filesystem::path engine_sound(const char* name) {
  return std::filesystem::path(VEXO_FIXTURES_DIR) / "engine_sound" / name;
}

inline std::string child_output(const char* program, const std::vector<std::string>& args) {
  auto child =
      spawn_child(program, args, ChildPipes{.capture_stdout = true, .capture_stderr = false});
  if (!child) return {};
  std::string out = read_to_end(child->take_stdout());
  child->wait();
  return out;
}

// Mono 16-bit samples at 22050 Hz, as `ffmpeg -vn -ac 1 -ar 22050 -f s16le` gives them.
inline std::vector<std::int16_t> ffmpeg_pcm(const std::filesystem::path& file) {
  const std::string bytes =
      child_output("/usr/bin/ffmpeg", {"-nostdin", "-v", "error", "-i", file.string(), "-vn", "-ac",
                                       "1", "-ar", "22050", "-f", "s16le", "-"});
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

struct SoundStream {
  double start_time = 0;
  double sample_rate = 0;
};

inline std::optional<SoundStream> ffprobe_sound(const std::filesystem::path& file) {
  const std::string out = child_output(
      "/usr/bin/ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries",
                           "stream=start_time,sample_rate", "-of", "csv=p=0", file.string()});
  SoundStream s;
  if (std::sscanf(out.c_str(), "%lf,%lf", &s.sample_rate, &s.start_time) != 2) return std::nullopt;
  return s;
}

}  // namespace vexo::testing
