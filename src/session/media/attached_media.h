#pragma once

#include <optional>

#include "engine_speed_model/engine_speed_analyser.h"
#include "session/media/disjoint_video.h"
#include "session/media/engine_speed_estimate.h"
#include "video_model/video_window.h"

namespace vexo {

// The attached video, if any, and its pending attachment.
struct AttachedMedia {
  std::optional<VideoWindow> video;
  std::optional<DisjointVideoState> disjoint;
  // The engine speed read from the video's sound; its settings are the layout's.
  EngineSpeedAnalyser engine_speed;
  EngineSpeedEstimate engine_speed_estimate;
};

// Whether the cursor plays: the attached video's window plays it, and without one nothing
// does.
inline bool video_playing(const AttachedMedia& media) {
  return media.video && media.video->playing;
}

}  // namespace vexo
