#pragma once
// Hands one frame's input from the window's queue to ImGui, before ImGui::NewFrame.

#include <imgui.h>

#include "VexoFramework/input_queue.h"

namespace vexo::fw {

void apply_frame_input(ImGuiIO& io, const FrameInput& input);

}  // namespace vexo::fw
