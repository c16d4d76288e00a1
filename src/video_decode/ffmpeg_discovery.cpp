#include "video_decode/ffmpeg_discovery.h"

namespace vexo {

std::optional<std::filesystem::path> find_ffmpeg() { return std::nullopt; }

kelo::video::VideoEngine video_engine_from_env() { return kelo::video::VideoEngine::GStreamer; }

}  // namespace vexo
