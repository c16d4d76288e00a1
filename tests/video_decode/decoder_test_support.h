#pragma once
// What the decoder tests share: running the real ffmpeg and ffprobe as oracles, a fake ffmpeg
// that plays one fault, and reading a decoder to its end.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "kelo-video/nv12.h"
#include "video_decode/decoder_set.h"

namespace vexo::testing {

inline std::string video_clip(const char* name) {
  return std::string(VEXO_FIXTURES_DIR "/video_clips/") + name;
}

// The program's whole standard output (its standard error is dropped).
std::string run_for_output(const std::filesystem::path& program,
                           const std::vector<std::string>& args);

// ffprobe's indices of the file's video streams, in its order.
std::vector<std::uint64_t> ffprobe_video_streams(const std::string& path);

// `ffmpeg -i F -map 0:v:N -vf {filter} -f rawvideo -`: the raw frames ffmpeg itself makes.
std::string ffmpeg_raw_frames(const std::string& path, int video_stream,
                              const std::string& filter = "format=nv12");

// The number burnt into a test clip's picture: bit i is the luma at (16·i+8, 8) above 128.
std::uint32_t burnt_in_number(const kelo::video::Nv12Frame& frame);

// Every frame until `frames` closes.
std::vector<kelo::video::Nv12Frame> drain(FfmpegDecoder& decoder);

// The frames' bytes laid end to end, as ffmpeg writes them.
std::string concatenated(const std::vector<kelo::video::Nv12Frame>& frames);

// A shell script standing in for ffmpeg: it records its arguments, one a line, then runs
// `body`. The folder goes with the object.
class FakeFfmpeg {
 public:
  explicit FakeFfmpeg(const std::string& body);
  ~FakeFfmpeg();
  FakeFfmpeg(const FakeFfmpeg&) = delete;
  FakeFfmpeg& operator=(const FakeFfmpeg&) = delete;

  const std::filesystem::path& path() const { return program_; }
  std::vector<std::string> recorded_args() const;

 private:
  std::filesystem::path dir_;
  std::filesystem::path program_;
};

}  // namespace vexo::testing
