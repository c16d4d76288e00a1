#pragma once
// The snapshot of the program's state that the commands' enabling rules read.

#include "session/commands/command_table.h"
#include "session/view/window_kind.h"

namespace vexo {

struct AppState;

CommandState command_state(const KindReads& state);
CommandState command_state(const AppState& state);

}  // namespace vexo
