#pragma once
// The video window to and from its saved settings. A layout file may come from anywhere, so
// the path it names is taken only when it leads to an existing regular file with a video
// extension, and is kept in its canonical form.

#include <filesystem>
#include <optional>
#include <string_view>

#include "session/shell/neighbour_configs.h"
#include "settings/layout_config.h"

namespace vexo {

// The canonical path of an existing regular file whose extension is a video one (any letter
// case); none otherwise.
std::optional<std::filesystem::path> trusted_video_path(std::string_view path_text);

// A video window on the saved settings; none when the path is not a trusted video file.
std::optional<VideoPlayer> restore_video_window(const VideoConfig& config);
VideoConfig video_window_to_config(const VideoPlayer& player);

}  // namespace vexo
