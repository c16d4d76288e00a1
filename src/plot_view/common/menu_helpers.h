#pragma once
// Small pieces the plot menus share: hover texts, dimmed captions, an icon before a label.

#include <string_view>

#include "VexoFramework/color.h"

namespace vexo {

// The hover text of the last item.
void hover_text(std::string_view text);
// A dimmed caption.
void menu_caption(std::string_view text);
// A 14-point icon tinted with the secondary text colour, followed on the same line by
// whatever comes next.
void icon_before(std::string_view icon);
// A selectable entry that leaves the menu open when clicked.
bool keep_open_selectable(std::string_view label, bool selected);
// ImGui::BeginMenu for a submenu that opens beside its parent menu rather than over its
// right edge. True while open: call ImGui::EndMenu() then.
bool begin_submenu(const char* label, bool enabled = true);
// A submenu whose title is drawn in a colour (premultiplied, as the palettes give them); its
// content keeps the menu's. True while open: call ImGui::EndMenu() then.
bool coloured_submenu(std::string_view label, fw::Color colour);

}  // namespace vexo
