#include <imgui.h>

#include "app/menus/menu_bodies.h"
#include "app/menus/menu_rows.h"
#include "i18n/i18n.h"
#include "session/menus/command_availability.h"

namespace vexo {

std::optional<MenuCommand> file_menu(bool session_loaded) {
  std::optional<MenuCommand> command;
  if (menu_row("folder-open", translate("Ouvrir fichier…", "Open file…"), true)) {
    close_menu();
    command = MenuCommand::OpenFile;
  }
  if (menu_row("folder", translate("Parcourir un dossier…", "Browse a folder…"), true)) {
    close_menu();
    command = MenuCommand::BrowseFolder;
  }
  ImGui::Separator();
  if (menu_row("film", translate("Importer vidéo (GoPro / VBOX)…", "Import video (GoPro / VBOX)…"),
               video_import_available())) {
    close_menu();
    command = MenuCommand::ImportVideo;
  }
  if (menu_row("download",
               translate("Télécharger des données F1 (OpenF1)…", "Download F1 data (OpenF1)…"),
               true)) {
    close_menu();
    command = MenuCommand::DownloadF1;
  }
  if (menu_row("merge", translate("Fusionner des fichiers…", "Merge files…"), true)) {
    close_menu();
    command = MenuCommand::MergeFiles;
  }
  ImGui::Separator();
  if (menu_row("save", translate("Sauver fichier V3D…", "Save V3D file…"), session_loaded,
               {translate("Sauvegarde compacte Vexo3D : canaux, linéarisations, filtres, tours et "
                          "alias — rechargeable telle quelle",
                          "Compact Vexo3D save: channels, linearizations, filters, laps and "
                          "aliases — reloadable as-is")})) {
    close_menu();
    command = MenuCommand::SaveV3d;
  }
  if (menu_row("x", translate("Fermer la séance…", "Close the session…"), session_loaded,
               {translate("Referme le fichier, les tours, la comparaison et la vidéo, et repart "
                          "d'une séance vide. Les préférences sont conservées.",
                          "Closes the file, its laps, the comparison and the video, and starts "
                          "from an empty session. Preferences are kept.")})) {
    close_menu();
    command = MenuCommand::CloseSession;
  }
  ImGui::Separator();
  if (menu_row("log-out", translate("Quitter", "Quit"), true)) {
    close_menu();
    command = MenuCommand::Quit;
  }
  return command;
}

}  // namespace vexo
