#pragma once
// The central area: the live contents of the active tab as tiles or as floating windows,
// then what the windows asked for during the frame.

#include "VexoFramework/panels.h"
#include "plot_model/common/frame_context.h"
#include "session/view/window_kind.h"

namespace vexo {

// Draws the central panel in what the other panels left, its tiles while the windows tile.
// The central area's rectangle, for the windows that float over it.
ImRect show_central_area(KindState state, fw::PanelStack& panels, const FrameContext& frame);

}  // namespace vexo
