/*
 * Turns a video source into a window with a first view, and reads the source's values back out of
 * a window.
 */
#include "video_model/video_window.h"

#include <algorithm>
#include <array>

#include "video_model/video_sidecar.h"

namespace vexo {

namespace {

constexpr std::array<ViewPreset, 4> kViewPresets = {{
    {"Avant", "Front", 0.0f},
    {"Droite", "Right", 90.0f},
    {"Gauche", "Left", -90.0f},
    {"Arrière", "Rear", 180.0f},
}};

}  // namespace

std::uint32_t decode_cap_for(DecodeQuality quality) {
  switch (quality) {
    case DecodeQuality::Balanced:
      return 2048;
    case DecodeQuality::Smooth:
      return 1024;
    case DecodeQuality::Auto:
    case DecodeQuality::Max:
      break;
  }
  // Auto and Max break out of the switch to this largest cap.
  return 4096;
}

const ViewPreset& view_preset(std::size_t views_before) {
  // Clamped to the last index: with five views before, min(5, 3) picks entry 3 rather than reading
  // past the array.
  return kViewPresets[std::min<std::size_t>(views_before, kViewPresets.size() - 1)];
}

VideoView& add_video_view(VideoWindow& window) {
  VideoView view;
  view.view_id = window.next_view_id++;
  // Counted before the push, so the first view gets entry 0.
  view.yaw = view_preset(window.views.size()).yaw;
  view.pitch = 0.0f;
  view.fov = 100.0f;
  window.views.push_back(std::move(view));
  // Points into the vector: adding another view may reallocate it and leave this reference
  // dangling.
  return window.views.back();
}

VideoWindow new_video_window(const VideoSource& source, VideoInstant now) {
  VideoWindow window;
  window.epoch_utc = source.epoch_utc;
  window.path = source.path;
  window.offset_s = source.offset_s;
  window.spherical = source.spherical;
  window.created_at = now;
  window.fps_since = now;
  add_video_view(window);
  // Needs the path and spherical flag set above; saved directions replace the default view,
  // otherwise that view is recorded as the saved state.
  apply_video_sidecar(window);
  return window;
}

VideoSource video_source_of(const VideoWindow& window) {
  return VideoSource{window.path, window.epoch_utc, window.offset_s, window.spherical};
}

}  // namespace vexo
