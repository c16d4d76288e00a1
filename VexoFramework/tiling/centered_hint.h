#pragma once
// One line of text centred in an area, as a workspace with nothing to show displays it.

#include <imgui.h>
#include <imgui_internal.h>

#include <string_view>

namespace vexo::fw {

// Draws `text` in the body style and text colour, centred horizontally and vertically in
// `area` (the whole panel, not what is left of it), as a label that takes no input.
void centered_hint(const ImRect& area, std::string_view text);

}  // namespace vexo::fw
