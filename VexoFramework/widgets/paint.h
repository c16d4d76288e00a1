#pragma once
// Small painting helpers shared by the widgets: palette colours under ImGui's disabled
// alpha, and text measured and drawn in a given font.

#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <string_view>

#include "VexoFramework/color.h"
#include "VexoFramework/fonts.h"
#include "VexoFramework/panels.h"  // Margins, the frame margins in points
#include "VexoFramework/response.h"

namespace vexo::fw {

// A palette colour for ImGui, faded inside a disabled block like ImGui's own colours.
ImU32 widget_color(Color c);

ImVec2 text_size(ImFont* font, std::string_view text);
void draw_text(ImDrawList* list, ImFont* font, ImVec2 pos, ImU32 color, std::string_view text);
// The text when it is no wider than `width`, else its longest start that leaves room for an
// ellipsis, and the ellipsis (the ellipsis alone when nothing else fits).
std::string cut_to_width(ImFont* font, std::string_view text, float width);

// A text centred in `area`: wrapped between words at the area's width less `margin` on each
// side (a word longer than that is broken between letters), each line centred on its own and
// the lines together centred in height, never above the area's top. Returns what they cover.
ImRect paint_centred_wrapped(ImDrawList* list, ImFont* font, const ImRect& area, float margin,
                             ImU32 color, std::string_view text);

// Text as a non-interactive item in a font and colour (labels are not selectable), on the
// line's text baseline.
void label(std::string_view text, FontId font, Color color);

// ImGui's button behaviour on an item already added at `bb`: the click, hover and hold of
// this frame, with the item's id and rectangle.
Response button_response(const ImRect& bb, ImGuiID id);

}  // namespace vexo::fw
