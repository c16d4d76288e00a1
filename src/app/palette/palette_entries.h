#pragma once
// The command palette's entries for the running session and what running each one asks for.
// The palette widget only sees the entries; the request at the same index says what to do.
// The fixed entries are the command table's (session/commands), in the palette's own list.

#include <string>
#include <string_view>
#include <vector>

#include "VexoFramework/widgets/command_palette.h"
#include "session/commands/command_request.h"
#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"
#include "session/view/window_kind.h"

namespace vexo {

// The two parallel lists of one open frame: `actions[i]` runs when `commands[i]` is chosen.
struct PaletteEntries {
  std::vector<fw::PaletteCommand> commands;
  std::vector<CommandRequest> actions;
};

// Appends the entry and its request; the entry's id becomes its index as a decimal text.
void push_palette_command(PaletteEntries& entries, fw::PaletteCommand command,
                          CommandRequest action);

// Fixed commands, zoom commands, the window kinds' own commands (in the order of the kinds
// and of their menu rows), laps (#), files (@) and channels, in this order, in the current
// language; each command enabled by its rule on `state`.
PaletteEntries build_palette_entries(const LoadedSession& loaded, const Comparison& compare,
                                     const WindowKinds& kinds, const CommandState& state);

// The rate and unit text shown beside a channel entry: "{rate}  {unit}" without trailing
// spaces; the rate with no decimals from 1 Hz, two below, none when it cannot be told.
std::string palette_channel_detail(double rate_hz, std::string_view unit);

}  // namespace vexo
