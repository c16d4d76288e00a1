#pragma once
// The name of a view's direction: Front, Right, Left, Rear near the four axes, else its yaw.

#include <string>

#include "video_model/video_window.h"

namespace vexo {

std::string view_direction_label(const VideoView& view);

}  // namespace vexo
