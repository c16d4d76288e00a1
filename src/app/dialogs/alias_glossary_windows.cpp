#include "app/dialogs/alias_glossary_windows.h"

#include <imgui.h>

#include "VexoFramework/dialog_stack.h"
#include "VexoFramework/theme.h"
#include "app/dialogs/alias_window.h"
#include "app/dialogs/glossary_window.h"
#include "app/shell/ui_state.h"
#include "i18n/i18n.h"

namespace vexo {

void alias_window_step(AppState& state) {
  const AliasWindowOutcome outcome =
      show_alias_window(state.dialogs, state.loaded, state.analysis.aliases);
  if (outcome.changed) {
    apply_alias_change(state.loaded, state.compare, state.view, state.dialogs.alias_glossary,
                       state.analysis);
  }
  if (outcome.closed) state.dialogs.alias_glossary.held_curves.clear();
}

void glossary_window_step(AppState& state) {
  if (!state.dialogs.glossary_open) return;
  bool open = true;
  ImGui::SetNextWindowSize(fw::pt(560, 460), ImGuiCond_FirstUseEver);
  if (fw::begin_dialog(translate("Glossaire des canaux", "Channel glossary"), &open)) {
    glossary_window(state.loaded.session ? &*state.loaded.session : nullptr,
                    state.channel_list.glossary, state.dialogs.alias_glossary.glossary_search,
                    state.ui->file_dialogs.get(), state.status.error_text);
  }
  ImGui::End();
  state.dialogs.glossary_open = open;
}

}  // namespace vexo
