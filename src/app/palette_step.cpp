#include "app/palette_step.h"

#include "VexoFramework/widgets/command_palette.h"
#include "VexoFramework/zoom.h"
#include "app/prefs_store.h"
#include "windows/i18n.h"

namespace vexo {

// Placeholder: the zoom commands only.
void command_palette_step(AppState& state) {
  // The toggle consumes Ctrl/Cmd+K itself; consuming it here first would leave it nothing.
  fw::toggle_command_palette(state.dialogs.command_palette);
  if (!state.dialogs.command_palette.open) return;
  const std::vector<fw::PaletteCommand> commands =
      fw::zoom_commands(translate("Affichage", "View"));
  if (auto chosen = fw::show_command_palette(state.dialogs.command_palette, commands)) {
    if (*chosen < commands.size() &&
        fw::run_zoom_command(commands[*chosen].id, state.prefs.settings)) {
      store_prefs(state);
    }
  }
}

}  // namespace vexo
