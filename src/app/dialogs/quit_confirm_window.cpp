/*
 * Holds back a close while the session has changes that only a session file keeps. A quit request
 * either passes at once or opens a question, which the step function then draws each frame until
 * it is answered. The buttons only raise flags in a request struct, and the step acts on them
 * after the window has ended. Leaving by save or by quit sets `confirmed` before asking the
 * program to close, so the next quit request passes without asking again.
 */
#include "app/dialogs/quit_confirm_window.h"

#include <fmt/format.h>
#include <imgui.h>

#include "VexoFramework/context.h"
#include "VexoFramework/kept_inside.h"
#include "VexoFramework/theme.h"
#include "app/commands/file_commands.h"
#include "app/dialogs/close_session_window.h"
#include "app/layout/layout_autosave_step.h"
#include "base/platform.h"
#include "i18n/i18n.h"
#include "session/layout/layout_file.h"
#include "session/loading/session_changes.h"
#include "session/shell/prefs_store.h"

namespace vexo {

bool quit_requested(AppState& state) {
  // Runs before the test below, so the layout is handled whether or not the question then appears.
  autosave_layout_before_close(state, state.view.layout_save, state.view.last_layout_bytes,
                               state.status);
  // `confirmed` lets the close through even though the changes may still be unsaved, as after
  // quitting without saving.
  if (state.dialogs.quit_dialog.confirmed ||
      !session_has_unsaved_changes(state.loaded, state.analysis.lap_config))
    return true;
  state.dialogs.quit_dialog.open = true;
  return false;
}

void quit_confirm_dialog(const std::string& name, QuitDialogRequests& requests) {
  ImGui::TextWrapped(
      "%s", fmt::format(fmt::runtime(translate(
                            "« {} » a des changements que seul un fichier de séance garde : sa "
                            "découpe de tours et ses canaux calculés.",
                            "“{}” has changes that only a session file keeps: its lap "
                            "splitting and its computed channels.")),
                        name)
                .c_str());
  ImGui::Dummy({0, fw::pt(4)});
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  ImGui::TextWrapped("%s", translate("La disposition des fenêtres est enregistrée d'elle-même.",
                                     "The window layout is saved on its own."));
  ImGui::PopStyleColor();
  ImGui::Dummy({0, fw::pt(10)});
  if (ImGui::Button(translate("Sauver fichier V3D…", "Save V3D file…"))) requests.save = true;
  ImGui::SameLine();
  if (ImGui::Button(translate("Quitter sans sauver", "Quit without saving"))) requests.quit = true;
  ImGui::SameLine();
  if (ImGui::Button(translate("Annuler", "Cancel"))) requests.cancel = true;
}

void quit_confirm_step(QuitConfirmState& dialog, LoadedSession& loaded,
                       const AnalysisSettings& analysis, PreferenceState& prefs, StatusLine& status,
                       fw::FileDialogs* file_dialogs) {
  if (!dialog.open) return;
  // Without a session the name is empty and the sentence shows empty quotes.
  const std::string name =
      loaded.session ? session_file_name(loaded.session->source) : std::string();
  QuitDialogRequests requests;
  bool open = true;
  // ImGui takes the identity from the part after `###`, so the window stays the same one when the
  // language changes its visible title.
  const std::string title = fmt::format("{}###vexo_quit_confirm", translate("Quitter", "Quit"));
  // A zero height lets ImGui fit the window to its contents.
  ImGui::SetNextWindowSize({fw::pt(480), 0}, ImGuiCond_FirstUseEver);
  fw::keep_window_inside(title.c_str(), fw::display_area());
  if (ImGui::Begin(title.c_str(), &open)) quit_confirm_dialog(name, requests);
  // End is due even when Begin returned false for a collapsed window.
  ImGui::End();
  if (requests.save) {
    // A cancelled or failed save keeps the question up; the writer's message is in the
    // status line.
    if (auto path = save_v3d_file(file_dialogs, loaded, analysis, status)) {
      // The saved file, not the one it was read from, is what holds the work.
      prefs.user.last_file = platform::path_display(*path);
      // Stored before the close is requested, and only once the save has returned a path.
      store_prefs(prefs, analysis.lap_config);
      dialog = QuitConfirmState{.open = false, .confirmed = true};
      fw::context().request_close();
    }
  } else if (requests.quit) {
    dialog = QuitConfirmState{.open = false, .confirmed = true};
    fw::context().request_close();
  } else if (requests.cancel || !open) {
    dialog.open = false;
  }
}

}  // namespace vexo
