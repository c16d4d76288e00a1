#pragma once
// The snapshot of the program's state that the commands' enabling rules read.

#include "session/commands/command_table.h"
#include "session/shell/app_state.h"

namespace vexo {

CommandState command_state(const AppState& state);

}  // namespace vexo
