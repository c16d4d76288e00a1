#pragma once
// The row across the top of the main window: the six menus, then, with a session, the
// Raw/Compare mode selector and, in the Raw view of a session with laps, the lap selector.
// It keeps no state: everything is read from the application state and rebuilt every frame.

#include "session/shell/app_state.h"

namespace vexo {

// Draws into the current window (the top panel "vexo_menu_bar"), left to right.
void menu_bar(AppState& state, bool session_loaded, bool has_position);

}  // namespace vexo
