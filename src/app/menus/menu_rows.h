#pragma once
// The rows every menu body is made of. A command row is dimmed and inert while its
// condition is false; the body runs the effect of a clicked row and then closes the menu in
// the same frame (`close_menu`), while check rows and zoom rows leave it open.

#include <string_view>

namespace vexo {

struct MenuRowHover {
  std::string_view enabled;   // shown over an enabled row; empty: none
  std::string_view disabled;  // shown over a dimmed row; empty: none
};

// A `menu_item_plain` row inside a scope disabled when `enabled` is false; true when it was
// clicked (primary click or keyboard activation) this frame.
bool menu_row(std::string_view icon, std::string_view text, bool enabled, MenuRowHover hover = {});

// A `menu_check_item` row with the same rules.
bool menu_check_row(std::string_view icon, std::string_view text, bool checked, bool enabled,
                    MenuRowHover hover = {});

// A submenu row with a leading icon in the palette's muted colour; true while its submenu is
// open (the caller then draws the body and calls ImGui::EndMenu).
bool submenu_row(std::string_view icon, std::string_view text, bool enabled = true);

// The Channels menu's elevation submenu row: the "mountain" icon in the muted text colour
// and the label in the text colour, whatever the toolkit's own text colour is.
bool elevation_row(std::string_view text, bool enabled);

// Closes the menu whose body is being drawn.
void close_menu();

}  // namespace vexo
