#include "app/menus/menu_bodies.h"
#include "app/menus/menu_rows.h"
#include "session/commands/menu_items.h"
#include "session/laps/lap_selection_view.h"

namespace vexo {

void set_compare_mode(LoadedSession& loaded, Comparison& compare, ViewState& view, bool on) {
  compare.compare_mode = on;
  rebuild_lap_selection_view(loaded, compare, view);
}

MenuAsk session_menu(const CommandState& state) {
  return menu_items(session_menu_items(), state);
}

}  // namespace vexo
