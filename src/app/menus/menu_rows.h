#pragma once
// The rows every menu body is made of. A command row is dimmed and inert while its
// condition is false; the body runs the effect of a clicked row and then closes the menu in
// the same frame (`close_menu`), while check rows and zoom rows leave it open.

#include <optional>
#include <span>
#include <string_view>

#include "session/commands/command_request.h"
#include "session/commands/menu_items.h"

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

// A command's row as the table declares it: its icon, text and hover texts, dimmed and inert
// while its rule does not hold, ticked while its check rule holds. A click closes the menu
// unless the command keeps it open; true when clicked.
bool command_row(const Command& command, const CommandState& state);
bool command_row(CommandId command, const CommandState& state);

// A command whose row shows a name of its own (a theme's, a language's) as a selectable
// line, selected while its check rule holds; a click closes the menu.
bool command_selectable(CommandId command, std::string_view name, const CommandState& state);

// The rows, separators and submenus of a list, in order; what the row clicked asks, if any.
std::optional<CommandRequest> menu_items(std::span<const MenuItem> items,
                                         const CommandState& state);

}  // namespace vexo
