#pragma once
// The one step that carries out what a menu row, a palette entry or a shortcut asked for.
// The operations it calls report their own outcomes on the status line.

#include <optional>

#include "session/commands/command_request.h"
#include "session/shell/app_state.h"

namespace vexo {

// None does nothing.
void run_command(AppState& state, const std::optional<CommandRequest>& request);

}  // namespace vexo
