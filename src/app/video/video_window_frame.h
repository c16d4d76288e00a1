#pragma once
// The video window's step of the frame, with the interface's clock and repaint requests.

#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"
#include "session/media/attached_media.h"

namespace vexo {

// Before the frame's context is built (see `video_frame_step`).
void video_window_frame(LoadedSession& loaded, const Comparison& compare, AttachedMedia& media);

}  // namespace vexo
