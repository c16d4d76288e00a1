#pragma once
// The command palette of the running session: while it is open, its entries (commands,
// laps, files, channels) are built every frame and the chosen one's action runs at once.

#include "VexoFramework/widgets/command_palette.h"
#include "session/shell/app_state.h"

namespace vexo {

void command_palette_step(AppState& state, fw::CommandPaletteState& palette);

}  // namespace vexo
