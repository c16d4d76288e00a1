/*
 * Runs the alias and glossary windows for one frame, handing each what it needs from the shared
 * AppState.
 */
#include "app/alias_glossary_windows.h"

#include <imgui.h>

#include "VexoFramework/dialog_stack.h"
#include "VexoFramework/theme.h"
#include "app/alias_window.h"
#include "app/glossary_window.h"
#include "app/ui_state.h"
#include "windows/i18n.h"

namespace vexo {

void alias_window_step(AppState& state) {
  show_alias_window(state);
}

void glossary_window_step(AppState& state) {
  if (!state.dialogs.glossary_open) return;
  // The dialog may clear this local; it is stored back only after the window has ended.
  bool open = true;
  ImGui::SetNextWindowSize(fw::pt(560, 460), ImGuiCond_FirstUseEver);
  if (fw::begin_dialog(translate("Glossaire des canaux", "Channel glossary"), &open)) {
    glossary_window(state.loaded.session ? &*state.loaded.session : nullptr,
                    state.channel_list.glossary, state.dialogs.alias_glossary.glossary_search,
                    state.ui->file_dialogs.get(), state.status.error_text);
  }
  // Stays outside the if: ImGui wants End even after a Begin that returned false.
  ImGui::End();
  state.dialogs.glossary_open = open;
}

}  // namespace vexo
