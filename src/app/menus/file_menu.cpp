/*
 * Draws the File and Help menus from their item lists through menu_items, returning the command
 * clicked.
 */
#include "app/menus/menu_bodies.h"
#include "app/menus/menu_rows.h"
#include "session/commands/menu_items.h"

namespace vexo {

MenuAsk file_menu(const CommandState& state) {
  return menu_items(file_menu_items(), state);
}

MenuAsk help_menu(const CommandState& state) {
  return menu_items(help_menu_items(), state);
}

}  // namespace vexo
