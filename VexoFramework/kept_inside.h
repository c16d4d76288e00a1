#pragma once
// Floating windows that stay over the area they belong to.

#include <imgui.h>
#include <imgui_internal.h>

namespace vexo::fw {

// Where a window of that rectangle must stand to lie inside the area: its top-left corner
// stays inside in any case, the rest as far as its size allows.
ImVec2 kept_inside(const ImRect& window, const ImRect& area);

// The main window's display less the toolkit's safe-area padding.
ImRect display_area();

// Before the window's Begin: moves the window named `name`, as the last frame left it, back
// inside the area when it strayed out, and makes it no larger than the area (a window left
// larger when the main window shrank would still cross its edges). A window whose caller
// places it in this frame keeps that place. Nothing for a window not shown yet.
void keep_window_inside(const char* name, const ImRect& area);

// BeginPopup for a popup that stays inside the display: never taller or wider than it (its
// rows then scroll), and moved back in when it has grown past an edge since it opened.
bool begin_popup_inside_display(const char* str_id);

}  // namespace vexo::fw
