#pragma once
// The titles of the menu bar and the keys of its menus.

namespace vexo {

// Draws a title and opens its menu like ImGui::BeginMenu (true while the menu is open; the
// caller then draws the body and calls ImGui::EndMenu), with one change: a click on a title
// whose menu came up by hovering it, as the pointer moved over from another open menu, keeps
// that menu open, so clicking another title switches menus whatever submenu was open. A
// second click on the title of the menu it opened closes it.
bool bar_menu(const char* title);

// After the titles: Escape closes the open menu with its submenus.
void close_bar_menu_on_escape(bool menu_open);

}  // namespace vexo
