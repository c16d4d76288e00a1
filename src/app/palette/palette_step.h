#pragma once
// The command palette of the running session: while it is open, its entries (commands, the
// window kinds' own commands, laps, files, channels) are built every frame from the session,
// the comparison, the kinds and the commands' rules, and the chosen one's request is handed
// back for the frame to run at once.

#include <optional>

#include "VexoFramework/widgets/command_palette.h"
#include "app/palette/palette_entries.h"
#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"

namespace vexo {

std::optional<CommandRequest> show_session_palette(const LoadedSession& loaded,
                                                   const Comparison& compare,
                                                   const WindowKinds& kinds,
                                                   const CommandState& state,
                                                   fw::CommandPaletteState& palette);

}  // namespace vexo
