/*
 * Draws the Session menu from its item list, returning the command clicked.
 */
#include "app/menus/menu_bodies.h"
#include "app/menus/menu_rows.h"
#include "session/commands/menu_items.h"

namespace vexo {

MenuAsk session_menu(const CommandState& state) {
  return menu_items(session_menu_items(), state);
}

}  // namespace vexo
