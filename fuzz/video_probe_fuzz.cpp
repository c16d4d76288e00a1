// The probe of a video file before a decoder starts, on a file holding arbitrary bytes: its
// tracks, timing and cube-map layout from the movie box and the camera's user data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <variant>

#include "kelo-video/lib.h"
#include "scratch_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = vexo::fuzz::scratch_dir() / "video.mp4";
  vexo::fuzz::write_bytes(file, data, size);
  const auto probed = kelo::video::probe_video_file(file);
  if (const auto* e = std::get_if<kelo::video::VideoOpenError>(&probed)) {
    (void)kelo::video::video_open_error_text(*e);
  } else if (std::get<kelo::video::VideoProbe>(probed).video_tracks.empty()) {
    std::abort();
  }
  return 0;
}
