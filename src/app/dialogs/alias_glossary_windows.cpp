/*
 * Runs the alias and glossary windows for one frame and carries their results to shared state. The
 * alias step turns an edit into a channel change for its caller to apply. The glossary step lets
 * its window edit the glossary and the status error text directly, then stores whether the window
 * stays open.
 */
#include "app/dialogs/alias_glossary_windows.h"

#include <imgui.h>

#include "VexoFramework/dialog_stack.h"
#include "VexoFramework/theme.h"
#include "app/dialogs/alias_window.h"
#include "app/dialogs/glossary_window.h"
#include "i18n/i18n.h"

namespace vexo {

ChannelChanges alias_window_step(DialogStates& dialogs, const LoadedSession& loaded,
                                 std::vector<AliasConfig>& aliases) {
  const AliasWindowOutcome outcome = show_alias_window(dialogs, loaded, aliases);
  ChannelChanges changes;
  if (outcome.changed) changes.add(AliasesChanged{aliases});
  // What is held then is dropped by the window's next frame, once the edit was made.
  if (outcome.closed) dialogs.alias_glossary.held_curves.clear();
  return changes;
}

void glossary_window_step(DialogStates& dialogs, const LoadedSession& loaded,
                          ChannelListState& channel_list, StatusLine& status,
                          fw::FileDialogs* file_dialogs) {
  if (!dialogs.glossary_open) return;
  bool open = true;
  ImGui::SetNextWindowSize(fw::pt(560, 460), ImGuiCond_FirstUseEver);
  if (fw::begin_dialog(translate("Glossaire des canaux", "Channel glossary"), &open)) {
    // Without a session the dataset is null and the window lists the glossary's own entries.
    glossary_window(loaded.session ? &*loaded.session : nullptr, channel_list.glossary,
                    dialogs.alias_glossary.glossary_search, file_dialogs, status.error_text);
  }
  ImGui::End();
  dialogs.glossary_open = open;
}

}  // namespace vexo
