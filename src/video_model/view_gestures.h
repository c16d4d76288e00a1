#pragma once
// Turning, resetting and zooming a 360 view from what the pointer did over its picture.

#include <cstddef>

#include "video_model/video_window.h"

namespace vexo {

// The pointer over a view's picture during one frame.
struct ViewGestures {
  bool dragged = false;
  float dx = 0.0f;  // points to the right
  float dy = 0.0f;  // points downwards
  bool double_clicked = false;
  bool hovered = false;
  float scroll = 0.0f;  // points, positive when scrolling up
};

// In this order: a drag turns the view by fov / width degrees per point (yaw kept in
// [0, 360), pitch in [−89, 89]); a double click faces the view's preset again at fov 100; a
// scroll changes the fov by 0.05 degree per point within [30, 140]. Nothing while the
// window's angle is locked.
void apply_view_gestures(const VideoWindow& window, VideoView& view, const ViewGestures& gestures,
                         float picture_width, std::size_t view_index);

}  // namespace vexo
