/*
 * Runs the palette for one frame: the toggle is handled first, and a closed palette ends the step
 * before any entry is built. The widget answers with an index, which picks the request from the
 * parallel list.
 */
#include "app/palette/palette_step.h"

#include "VexoFramework/widgets/command_palette.h"

namespace vexo {

std::optional<CommandRequest> show_session_palette(const LoadedSession& loaded,
                                                   const Comparison& compare,
                                                   const WindowKinds& kinds,
                                                   const CommandState& state,
                                                   fw::CommandPaletteState& palette) {
  // The toggle consumes Ctrl/Cmd+K itself; consuming it here first would leave it nothing.
  fw::toggle_command_palette(palette);
  if (!palette.open) return std::nullopt;
  PaletteEntries entries = build_palette_entries(loaded, compare, kinds, state);
  const std::optional<std::size_t> chosen = fw::show_command_palette(palette, entries.commands);
  if (!chosen || *chosen >= entries.actions.size()) return std::nullopt;
  // Moving the request out is fine because `entries` ends with this call.
  return std::move(entries.actions[*chosen]);
}

}  // namespace vexo
