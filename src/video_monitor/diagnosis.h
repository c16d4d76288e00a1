#pragma once
// The monitor's texts for the playback-engine panel, in French only: the ffmpeg load, and the
// one-line answer to what limits the fluidity of playback.

#include <string>

#include "video_monitor/monitor_state.h"

namespace vexo {

std::string ffmpeg_load_text(const VideoMonitorState& snapshot);

std::string video_monitor_diagnosis(const PlaybackStats& stats, const VideoMonitorState& snapshot);

}  // namespace vexo
