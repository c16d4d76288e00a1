#pragma once
// The video window to and from the layout's `VideoConfig`. A layout file may come from
// anywhere, so the path it names is taken only when it leads to an existing regular file
// with a video extension, and is kept in its canonical form.

#include <filesystem>
#include <optional>
#include <string_view>

#include "settings/layout_config.h"
#include "video_model/video_window.h"

namespace vexo {

// The canonical path of an existing regular file whose extension is a video one (any letter
// case); none otherwise.
std::optional<std::filesystem::path> trusted_video_path(std::string_view path_text);

// A window on the saved settings; none when the path is not a trusted video file.
std::optional<VideoWindow> restore_video_window(const VideoConfig& config,
                                                VideoInstant now = VideoClock::now());
VideoConfig video_window_to_config(const VideoWindow& window);

}  // namespace vexo
