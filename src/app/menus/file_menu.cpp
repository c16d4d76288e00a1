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
  if (menu_row("folder", translate("Parcourir un dossier…", "Browse a folder…"), true,
               {translate("Liste les fichiers d'un dossier avec leurs métadonnées (pilote, run, "
                          "piste, voiture, date)",
                          "Lists a folder's files with their metadata (driver, run, track, car, "
                          "date)")})) {
    close_menu();
    command = MenuCommand::BrowseFolder;
  }
  ImGui::Separator();
  if (menu_row("film", translate("Importer vidéo (GoPro / VBOX)…", "Import video (GoPro / VBOX)…"),
               video_import_available(),
               {translate("Ouvre une acquisition GoPro (.360, .mp4) ou Racelogic VBOX (.vbo) : sa "
                          "télémétrie rejoint les données Vexo3D, alignée sur l'heure GPS",
                          "Opens a GoPro (.360, .mp4) or Racelogic VBOX (.vbo) recording: its "
                          "telemetry joins the Vexo3D data, aligned on GPS time")})) {
    close_menu();
    command = MenuCommand::ImportVideo;
  }
  if (menu_row("download",
               translate("Télécharger des données F1 (OpenF1)…", "Download F1 data (OpenF1)…"),
               true,
               {translate("Télécharge la télémétrie d'un Grand Prix (OpenF1) : chaque voiture "
                          "s'ajoute à la boîte de comparaison",
                          "Downloads a Grand Prix's telemetry (OpenF1): each car is added to the "
                          "comparison box")})) {
    close_menu();
    command = MenuCommand::DownloadF1;
  }
  // Merging lays other recordings onto the session's timeline: without a session there is
  // no timeline, and the window would open on an empty base.
  if (menu_row("merge", translate("Fusionner des fichiers…", "Merge files…"), session_loaded,
               {translate("Réunir plusieurs sources (cadences et bases de temps différentes) sur "
                          "une timeline commune, puis enregistrer en V3D",
                          "Combine several sources (different rates and time bases) onto a "
                          "common timeline, then save as V3D")})) {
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
