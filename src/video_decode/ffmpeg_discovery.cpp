#include "video_decode/ffmpeg_discovery.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string_view>

#include "base/platform.h"

namespace vexo {

namespace fs = std::filesystem;

std::vector<fs::path> ffmpeg_candidates(const FfmpegSearchInputs& inputs) {
  std::vector<fs::path> out;
  for (const auto& v : {inputs.vexo_ffmpeg, inputs.kelo_ffmpeg}) {
    if (v && !v->empty()) out.emplace_back(*v);
  }
  if (inputs.executable_dir && !inputs.executable_dir->empty()) {
    out.push_back(*inputs.executable_dir / "ffmpeg" / "ffmpeg");
    out.push_back(*inputs.executable_dir / "ffmpeg" / "bin" / "ffmpeg");
  }
  std::vector<fs::path> on_path = tool_candidates("ffmpeg", inputs.path_list);
  out.insert(out.end(), on_path.begin(), on_path.end());
  return out;
}

std::vector<fs::path> tool_candidates(std::string_view name,
                                      const std::optional<std::string>& path_list) {
  std::vector<fs::path> out;
  if (path_list) {
    std::string_view rest = *path_list;
    while (true) {
      const std::size_t colon = rest.find(':');
      const fs::path folder(rest.substr(0, colon));
      if (folder.is_absolute()) out.push_back(folder / name);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  out.push_back(fs::path("/usr/bin") / name);
  return out;
}

bool is_executable_file(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<fs::path> find_ffmpeg_in(const FfmpegSearchInputs& inputs) {
  for (const fs::path& p : ffmpeg_candidates(inputs)) {
    if (is_executable_file(p)) return p;
  }
  return std::nullopt;
}

std::optional<fs::path> find_ffmpeg() {
  // Read from the UI, the opening and the monitor threads: the static's initialisation runs
  // once, the concurrent first callers waiting for it. Never destroyed: a monitor thread that
  // is still starting when the process exits reads it after the statics are gone.
  static const std::optional<fs::path>& found =
      *new const std::optional<fs::path>(find_ffmpeg_in(FfmpegSearchInputs{
          platform::env("VEXO_FFMPEG"),
          platform::env("KELO_FFMPEG"),
          platform::executable_dir(),
          platform::env("PATH"),
      }));
  return found;
}

kelo::video::VideoEngine video_engine_from_text(const std::optional<std::string>& value) {
  using kelo::video::VideoEngine;
  if (!value || value->size() != 6) return VideoEngine::GStreamer;
  // ASCII only: the locale in force must not make another word match.
  const bool same =
      std::equal(value->begin(), value->end(), std::string_view("ffmpeg").begin(),
                 [](char c, char want) { return (c >= 'A' && c <= 'Z' ? c + 32 : c) == want; });
  return same ? VideoEngine::Ffmpeg : VideoEngine::GStreamer;
}

namespace {

constexpr std::uint8_t kEngineUnset = 255;

// The process-wide engine byte: written on the UI thread, read by the opening threads when
// they open a player, so a single-byte atomic is all the sharing it needs.
std::atomic<std::uint8_t>& engine_byte() {
  static std::atomic<std::uint8_t> engine{kEngineUnset};
  return engine;
}

}  // namespace

kelo::video::VideoEngine video_engine_from_env() {
  // Threads that race on the first read may each read the variable, but only the first value
  // stored counts, so the answer never changes unless `set_video_engine` changes it.
  std::atomic<std::uint8_t>& engine = engine_byte();
  std::uint8_t v = engine.load(std::memory_order_acquire);
  if (v == kEngineUnset) {
    std::uint8_t unread = kEngineUnset;
    const auto read =
        static_cast<std::uint8_t>(video_engine_from_text(platform::env("VEXO_VIDEO")));
    v = engine.compare_exchange_strong(unread, read, std::memory_order_acq_rel) ? read : unread;
  }
  return static_cast<kelo::video::VideoEngine>(v);
}

void set_video_engine(kelo::video::VideoEngine engine) {
  engine_byte().store(static_cast<std::uint8_t>(engine), std::memory_order_release);
}

}  // namespace vexo
