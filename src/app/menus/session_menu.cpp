#include "app/menus/menu_bodies.h"
#include "app/menus/menu_rows.h"
#include "session/channel_panel/channel_changes.h"
#include "session/commands/menu_items.h"

namespace vexo {

void set_compare_mode(LoadedSession& loaded, Comparison& compare, bool on) {
  compare.compare_mode = on;
  // The joined laps are shown only outside the comparison.
  loaded.channel_changes.add(LapViewChanged{});
}

MenuAsk session_menu(const CommandState& state) {
  return menu_items(session_menu_items(), state);
}

}  // namespace vexo
