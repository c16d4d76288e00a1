#pragma once
// Finding the ffmpeg executable once per run, the machine an executable was built for, the
// engine chosen in the environment and the processes of a given name.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "kelo-video/backends.h"

namespace vexo {

// Searched on the first call; the answer, found or not, stands until the process ends.
std::optional<std::filesystem::path> find_ffmpeg();

// Read once per run from VEXO_VIDEO.
kelo::video::VideoEngine video_engine_from_env();

}  // namespace vexo
