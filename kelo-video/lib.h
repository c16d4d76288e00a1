#pragma once
// The probe of a video file before a decoder starts: its video tracks, the size, rate and
// duration of the first, and the cube-face placement of a GoPro 360 recording stored as an
// equi-angular cube map over two tracks. Reads box headers and the user-data block only.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kelo-mp4/boxes.h"

namespace kelo::video {

struct EacFace {
  std::uint64_t track = 0;   // 0: first video track, 1: second
  std::uint64_t column = 0;  // place in the strip of three
  std::array<float, 3> forward{};
  std::array<float, 3> right{};  // the image's +x on that face
  std::array<float, 3> down{};   // the image's +y
  std::uint8_t id = 0;
  bool operator==(const EacFace&) const = default;
};

struct EacLayout {
  std::array<EacFace, 6> faces{};
  std::uint32_t frame_width = 0;
  std::uint32_t frame_height = 0;
  std::uint32_t side = 0;
  std::uint32_t step = 0;
  std::uint32_t start = 0;
};

struct VideoProbe {
  std::filesystem::path path;
  std::vector<std::uint64_t> video_tracks;  // indices in the file's track list
  std::optional<EacLayout> eac_layout;
  std::uint32_t coded_width = 0;
  std::uint32_t coded_height = 0;
  double frame_rate = 30.0;
  double duration_s = 0.0;
};

struct FfmpegFailed {
  std::string text;
};
struct NoVideoTrack {
  std::uint64_t index = 0;
};
using VideoOpenError = std::variant<FfmpegFailed, NoVideoTrack, kelo::mp4::Mp4Error>;

std::string video_open_error_text(const VideoOpenError& e);

// Duration and rate of a video track: 0 s when its time scale is 0, and 30 frames a second
// when the duration is unknown.
struct VideoTiming {
  double frame_rate = 30.0;
  double duration_s = 0.0;
};
VideoTiming video_track_timing(const kelo::mp4::Mp4Track& track);

std::variant<VideoProbe, VideoOpenError> probe_video_file(const std::filesystem::path& path);

}  // namespace kelo::video
