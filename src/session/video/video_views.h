#pragma once
// The views of the video window by their identifiers, as the panes and windows that show
// them name them.

#include <cstdint>
#include <span>

#include "video_model/video_window.h"

namespace vexo {

const VideoView* find_video_view(const VideoWindow& window, std::uint64_t view_id);

// Removes every view whose identifier is listed; the others keep their order.
void remove_video_views(VideoWindow& window, std::span<const std::uint64_t> view_ids);

}  // namespace vexo
