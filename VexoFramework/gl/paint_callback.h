#pragma once
// Drawing of our own inside an ImGui window: a callback queued in the draw list runs while
// the frame renders, on the UI thread that owns the GL context, with the GL viewport and
// scissor set to its rectangle; the renderer's own state is restored after it.

#include <functional>

#include "imgui.h"

namespace vexo::fw {

// Queues `paint` over [min, max) (points, as ImGui lays out) of `list`. The callback is kept
// by the framework context until the frame has been rendered. Headless frames never run it.
void add_paint_callback(ImDrawList& list, ImVec2 min, ImVec2 max, std::function<void()> paint);

}  // namespace vexo::fw
