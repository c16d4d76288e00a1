#pragma once
// The frame's driving of the engine-speed estimate from the video's sound: it decides when
// a computation is due (inputs changed and settled for 400 ms, or the channel deleted),
// polls the estimator, says in the status line how far it is, and keeps "RPM_VIDEO" (tr/min)
// in the session built from the last track at the current cylinder count.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "data/engine_speed_config.h"
#include "engine_speed_model/engine_speed_analyser.h"
#include "session/loading/loaded_session.h"
#include "session/media/attached_media.h"
#include "session/status/status_line.h"

namespace vexo {

inline constexpr std::chrono::milliseconds kEngineSpeedSettle{400};
inline constexpr std::chrono::milliseconds kEngineSpeedPoll{100};

using EngineSpeedStepFn = std::function<AnalysisNews(EngineSpeedAnalyser&, const AnalyseurConfig&,
                                                     const std::optional<std::filesystem::path>&)>;

struct EngineSpeedFrameInputs {
  std::chrono::steady_clock::time_point now;
  // The estimator's step; tests put a scripted one in its place.
  EngineSpeedStepFn step = engine_speed_analysis_step;
};

// Equal files and settings give equal keys; only compared for equality.
std::string engine_speed_request_key(const std::filesystem::path& video,
                                     const std::string& session_source,
                                     const AnalyseurConfig& config);

// Once per frame, after the video window. Its edits of the session's channels ("RPM_VIDEO"
// stored or removed, the channels of earlier estimates removed) go to the session's channel
// changes for the frame's channel step. Returns the delay after which the frame wants to
// be drawn again (a computation under way, or inputs settling), if any.
std::optional<std::chrono::milliseconds> engine_speed_frame_step(LoadedSession& loaded,
                                                                 AttachedMedia& media,
                                                                 StatusLine& status,
                                                                 const AnalyseurConfig& config,
                                                                 const EngineSpeedFrameInputs& in);

}  // namespace vexo
