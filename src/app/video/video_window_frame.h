#pragma once
// The video window's step of the frame, with the interface's clock and repaint requests.

#include "session/shell/app_state.h"

namespace vexo {

// Before the frame's context is built (see `video_frame_step`).
void video_window_frame(LoadedSession& loaded, const Comparison& compare, AttachedMedia& media);

}  // namespace vexo
