#pragma once
// The row across the top of the main window: the six menus, then, with a session, the
// Raw/Compare mode selector and, in the Raw view of a session with laps, the lap selector.
// It keeps no state: everything is read from the state's groups and rebuilt every frame.

#include <optional>

#include "session/commands/command_request.h"
#include "session/view/window_kind.h"

namespace vexo {

// Draws into the current window (the top panel "vexo_menu_bar"), left to right. The command a
// menu row asked for, which the caller runs on the whole state once the bar is drawn.
std::optional<CommandRequest> menu_bar(KindState& state, bool session_loaded, bool has_position);

}  // namespace vexo
