#include "kelo-video/lib.h"

namespace kelo::video {

std::string video_open_error_text(const VideoOpenError& e) {
  return "no video track at index 0";
}

std::variant<VideoProbe, VideoOpenError> probe_video_file(const std::filesystem::path& path) {
  return VideoOpenError{NoVideoTrack{0}};
}

}  // namespace kelo::video
