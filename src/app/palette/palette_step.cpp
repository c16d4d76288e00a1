#include "app/palette/palette_step.h"

#include "VexoFramework/widgets/command_palette.h"
#include "app/palette/palette_entries.h"

namespace vexo {

void command_palette_step(AppState& state, fw::CommandPaletteState& palette) {
  // The toggle consumes Ctrl/Cmd+K itself; consuming it here first would leave it nothing.
  fw::toggle_command_palette(palette);
  if (!palette.open) return;
  const PaletteEntries entries = build_palette_entries(state);
  const std::optional<std::size_t> chosen = fw::show_command_palette(palette, entries.commands);
  if (chosen && *chosen < entries.actions.size()) {
    run_palette_action(state, entries.actions[*chosen]);
  }
}

}  // namespace vexo
