/*
 * Draws the menu items each window kind declares, so a new kind appears without changes here.
 */
#include "app/menus/menu_bodies.h"
#include "app/menus/menu_rows.h"
#include "session/view/window_kinds.h"

namespace vexo {

MenuAsk windows_menu(const WindowKinds& kinds, const CommandState& state) {
  MenuAsk asked;
  for (const WindowKind& kind : kinds.all()) {
    if (const auto clicked = menu_items(kind.menu, state)) asked = *clicked;
  }
  return asked;
}

}  // namespace vexo
