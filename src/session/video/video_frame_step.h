#pragma once
// The video window's part of the frame, before the frame's context is built: the places of
// the compared laps, then the window's update, which moves the cursor while the video plays,
// so that every view of the frame sees the cursor where the video left it.

#include <functional>
#include <optional>

#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"
#include "session/media/attached_media.h"
#include "video_model/video_window_update.h"

namespace vexo {

struct VideoFrameInputs {
  VideoInstant now;
  std::function<void()> wake;  // any thread
  PlayerOpener open = default_player_opener();
  // The renderer's handles of this frame; none in headless frames, which draw 360 views on
  // the processor.
  std::optional<fw::RenderHandles> render_handles;
};

// Nothing without an attached video. The update runs only with a session or a lap view
// to follow.
VideoUpdateRequests video_frame_step(LoadedSession& loaded, const Comparison& compare,
                                     AttachedMedia& media, const VideoFrameInputs& inputs);

}  // namespace vexo
