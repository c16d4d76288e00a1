/*
 * Applies one frame's pointer input to a view in place, each gesture working on what the one
 * before it left.
 */
#include "video_model/view_gestures.h"

#include <algorithm>
#include <cmath>

namespace vexo {

void apply_view_gestures(const VideoWindow& window, VideoView& view, const ViewGestures& gestures,
                         float picture_width, std::size_t view_index) {
  if (window.settings.angle_locked) return;
  if (gestures.dragged) {
    // The floor of 1 avoids dividing by zero. At fov 100 and width 500, a 50-point drag turns 10°.
    const float k = view.fov / std::max(picture_width, 1.0f);
    float yaw = std::fmod(view.yaw - gestures.dx * k, 360.0f);
    // `fmod` keeps the sign: −5 becomes 355.
    if (yaw < 0.0f) yaw += 360.0f;
    view.yaw = yaw;
    view.pitch = std::clamp(view.pitch + gestures.dy * k, -89.0f, 89.0f);
  }
  if (gestures.double_clicked) {
    view.yaw = view_preset(std::min<std::size_t>(view_index, 3)).yaw;
    view.pitch = 0.0f;
    view.fov = 100.0f;
  }
  if (gestures.hovered && gestures.scroll != 0.0f) {
    view.fov = std::clamp(view.fov - 0.05f * gestures.scroll, 30.0f, 140.0f);
  }
}

}  // namespace vexo
