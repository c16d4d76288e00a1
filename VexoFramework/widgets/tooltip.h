#pragma once
// Hover texts: every tooltip wraps at a reading width, or narrower when the program's
// window is narrower, so that its box stays inside the window whatever the text.

#include <imgui.h>

#include <string_view>

namespace vexo::fw {

// Width of a tooltip's text: about 32 letters of the current font, and no more than the
// display leaves once the box's margins and the toolkit's safe-area padding are taken.
float tooltip_wrap_width();

// A tooltip made of the text, wrapped at tooltip_wrap_width().
void tooltip(std::string_view text);

// The same while the last item is hovered (with the toolkit's hover flags).
void item_tooltip(std::string_view text, ImGuiHoveredFlags flags = 0);

// A tooltip of several items: what comes between the two wraps likewise.
void begin_tooltip();
void end_tooltip();

}  // namespace vexo::fw
