#pragma once
// What a video player, its decoding thread, the opening of a video and the two decoding
// engines (an ffmpeg child process, a GStreamer pipeline) say to one another: the engines,
// the seven decoder backends and their labels, the configuration a decoding thread gets and
// the status it shares with its player.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelo::video {

enum class VideoEngine : std::uint8_t { Ffmpeg = 0, GStreamer = 1 };

// Its key in the remembered-acceleration file.
std::string_view engine_key(VideoEngine engine);

// Ids are stored and compared as bytes; the labels are shown, remembered and compared byte
// for byte, the same in both languages. On this platform GStreamer's two hardware chains are
// NVDEC (0) and VA-API (1), and ffmpeg's first hardware accelerator is VA-API (3).
enum class DecoderBackend : std::uint8_t {
  GstDirect3d12 = 0,  // GStreamer · NVDEC
  GstDirect3d11 = 1,  // GStreamer · VA-API
  GstCpu = 2,
  FfmpegDirect3d11 = 3,  // VA-API
  FfmpegNvdec = 4,
  FfmpegQsv = 5,
  FfmpegCpu = 6,
};

std::string_view backend_label(std::uint8_t backend_id);
inline std::string_view backend_label(DecoderBackend b) {
  return backend_label(static_cast<std::uint8_t>(b));
}
inline VideoEngine backend_engine(std::uint8_t backend_id) {
  return backend_id < 3 ? VideoEngine::GStreamer : VideoEngine::Ffmpeg;
}

struct DecoderStatus {
  std::optional<std::string> error;          // the failure shown to the user
  std::optional<std::string> backend_label;  // the backend in use
  bool decoding = false;                     // a backend delivered its first frames
};

// Shared by a player and its decoding thread; the thread writes, the player copies.
struct SharedDecoderStatus {
  std::mutex mutex;
  DecoderStatus status;
};

struct DecoderConfig {
  std::filesystem::path ffmpeg_path;
  std::filesystem::path video_path;
  std::vector<std::uint64_t> tracks;  // stream indices of the video tracks, in output order
  std::uint32_t width = 0;            // full frame size
  std::uint32_t height = 0;
  double frame_rate = 0;  // frames per second; 0 or less: unknown
  bool scaled = false;
  std::uint32_t scaled_width = 0;
  std::uint32_t scaled_height = 0;
  VideoEngine engine = VideoEngine::GStreamer;
};

}  // namespace kelo::video

namespace kelo::video {

// An error text that one thread writes and another reads under its lock: ffmpeg's standard
// error, a GStreamer pipeline's first error.
struct SharedText {
  std::mutex mutex;
  std::string text;
};

}  // namespace kelo::video
