/*
 * Draws the rows of the File menu and runs the action of the row clicked. A row hands its icon,
 * text and enabled state to menu_row, and a true result starts the action at once and then closes
 * the menu. Saving and closing a session depend on session_loaded, which the caller works out.
 */
#include <imgui.h>

#include "VexoFramework/context.h"
#include "app/browse_folder_step.h"
#include "app/command_availability.h"
#include "app/file_commands.h"
#include "app/menu_bodies.h"
#include "app/menu_rows.h"
#include "app/merge_files_step.h"
#include "app/openf1_dialog.h"
#include "windows/i18n.h"

namespace vexo {

void file_menu(AppState& state, bool session_loaded) {
  if (menu_row("folder-open", translate("Ouvrir fichier…", "Open file…"), true)) {
    open_file_dialog(state);
    close_menu();
  }
  if (menu_row("folder", translate("Parcourir un dossier…", "Browse a folder…"), true)) {
    // The browser draws on the interface state, so state.ui has to be set by the time this row can
    // be clicked.
    open_folder_browser(state.dialogs.browse, *state.ui);
    close_menu();
  }
  ImGui::Separator();
  menu_row("film", translate("Importer vidéo (GoPro / VBOX)…", "Import video (GoPro / VBOX)…"),
           video_import_available(state));
  if (menu_row("download",
               translate("Télécharger des données F1 (OpenF1)…", "Download F1 data (OpenF1)…"),
               true)) {
    open_openf1_dialog(state);
    close_menu();
  }
  if (menu_row("merge", translate("Fusionner des fichiers…", "Merge files…"), true)) {
    open_merge_window(state);
    close_menu();
  }
  ImGui::Separator();
  if (menu_row("save", translate("Sauver fichier V3D…", "Save V3D file…"), session_loaded,
               {translate("Sauvegarde compacte Vexo3D : canaux, linéarisations, filtres, tours et "
                          "alias — rechargeable telle quelle",
                          "Compact Vexo3D save: channels, linearizations, filters, laps and "
                          "aliases — reloadable as-is")})) {
    save_v3d_file(state);
    close_menu();
  }
  if (menu_row("x", translate("Fermer la séance…", "Close the session…"), session_loaded,
               {translate("Referme le fichier, les tours, la comparaison et la vidéo, et repart "
                          "d'une séance vide. Les préférences sont conservées.",
                          "Closes the file, its laps, the comparison and the video, and starts "
                          "from an empty session. Preferences are kept.")})) {
    // Only opens the confirmation dialog; the session stays loaded when this row returns.
    state.dialogs.close_session_dialog.open = true;
    // Cleared at each opening, so a layout reset ticked the last time does not carry over to this
    // one.
    state.dialogs.close_session_dialog.reset_layout = false;
    close_menu();
  }
  ImGui::Separator();
  if (menu_row("log-out", translate("Quitter", "Quit"), true)) {
    // This asks for the close and returns, so the menu is still closed normally below.
    fw::context().request_close();
    close_menu();
  }
}

}  // namespace vexo
