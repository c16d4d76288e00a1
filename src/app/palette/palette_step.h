#pragma once
// The command palette of the running session: while it is open, its entries (commands,
// laps, files, channels) are built every frame from the session and the comparison, and the chosen
// one's action is handed back for the frame to run at once.

#include <optional>

#include "VexoFramework/widgets/command_palette.h"
#include "app/palette/palette_entries.h"
#include "session/shell/app_state.h"

namespace vexo {

std::optional<PaletteAction> command_palette_step(const LoadedSession& loaded,
                                                  const Comparison& compare,
                                                  const AttachedMedia& media,
                                                  fw::CommandPaletteState& palette);

}  // namespace vexo
