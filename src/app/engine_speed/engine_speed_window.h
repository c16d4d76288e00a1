#pragma once
// The engine-speed estimator window: the settings of the estimate and the video's sound at the
// cursor, as a spectrum or as a rainfall of the seconds before it.

#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/ui/kept_texture.h"
#include "data/engine_speed_config.h"
#include "engine_speed_model/engine_speed_analyser.h"
#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"
#include "session/media/attached_media.h"

namespace vexo {

// The video the window looks at: the file the player decodes and the time to show in the
// video's own time base.
struct EngineSpeedVideo {
  std::filesystem::path path;
  double time_s = 0.0;
};

// What the body showed: its centred message, none while it drew a view or a progress bar.
struct EngineSpeedBody {
  std::optional<std::string> message;
};

// With a video and a session: the playback file and the player's own time while it plays
// unlinked, else the cursor in video time.
std::optional<EngineSpeedVideo> engine_speed_window_video(const LoadedSession& loaded,
                                                          const Comparison& compare,
                                                          const AttachedMedia& media);

EngineSpeedBody engine_speed_window_contents(EngineSpeedAnalyser& analyser, AnalyseurConfig& config,
                                             KeptTexture& texture, bool video_present,
                                             double cursor_s);

}  // namespace vexo
