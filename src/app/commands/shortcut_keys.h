#pragma once
// The keyboard shortcuts of the table's commands: the command whose shortcut was pressed
// this frame, consumed from the input so no widget sees it; at most one a frame.

#include <optional>

#include "session/commands/command_table.h"

namespace vexo {

std::optional<CommandId> shortcut_command();

}  // namespace vexo
