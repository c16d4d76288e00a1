#pragma once
// The attached video's persisted settings: held by the live video window and by the layout's
// video record, and copied whole between them. Members are declared in stored order, with the
// stored types. Older layouts may leave some unset; unset reads as what a new window has,
// and a live window holds them all set.

#include <cstdint>
#include <optional>

namespace vexo {

enum class DecodeQuality : std::uint8_t { Auto, Max, Balanced, Smooth };
enum class LaneDetail : std::uint8_t { Auto, Full, Light };

struct VideoSettings {
  bool linked = true;  // the video shows the cursor's instant
  std::optional<DecodeQuality> quality;
  std::optional<bool> level;       // the horizon straightened from the camera's vertical
  std::optional<float> mount_deg;  // the picture's quarter turn, degrees
  std::optional<LaneDetail> lane_detail;
  bool angle_locked = false;  // drags, the wheel and double-clicks no longer turn the views
  bool operator==(const VideoSettings&) const = default;
};

inline DecodeQuality video_quality(const VideoSettings& s) {
  return s.quality.value_or(DecodeQuality::Auto);
}
inline bool video_level(const VideoSettings& s) {
  return s.level.value_or(true);
}
inline float video_mount_deg(const VideoSettings& s) {
  return s.mount_deg.value_or(0.0f);
}
inline LaneDetail video_lane_detail(const VideoSettings& s) {
  return s.lane_detail.value_or(LaneDetail::Auto);
}

// Gives every unset setting the value of a new window, so that a live window holds them all.
inline void fill_unset(VideoSettings& s) {
  s.quality = video_quality(s);
  s.level = video_level(s);
  s.mount_deg = video_mount_deg(s);
  s.lane_detail = video_lane_detail(s);
}

}  // namespace vexo
