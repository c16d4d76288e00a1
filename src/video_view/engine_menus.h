#pragma once
// The two menus of the transport bar: the camera's quarter turn, and the playback-engine
// panel (engine, decoding detail, compared-laps picture, what decodes and where the view is
// computed, and the report copied for a message). Both edit copies the bar applies after.

#include <optional>

#include "kelo-video/backends.h"
#include "settings/layout_config.h"
#include "video_model/transport_rules.h"
#include "video_model/video_window.h"
#include "video_monitor/monitor_state.h"

namespace vexo {

void camera_mount_menu(float& mount_copy);

struct EngineChoices {
  kelo::video::VideoEngine engine = kelo::video::VideoEngine::GStreamer;
  DecodeQuality quality = DecodeQuality::Auto;
  LaneDetail lane = LaneDetail::Auto;
};

// Drawn inside the open popup; "Copier le relevé" puts the report on the clipboard and
// closes it.
void playback_engine_menu(EngineChoices& copies, const std::optional<GpuAdapter>& adapter,
                          const VideoWindow& window, const std::optional<EmulationNote>& note);

}  // namespace vexo
