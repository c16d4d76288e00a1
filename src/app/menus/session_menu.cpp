#include <imgui.h>

#include "app/menus/menu_bodies.h"
#include "app/menus/menu_rows.h"
#include "i18n/i18n.h"
#include "session/laps/lap_selection_view.h"

namespace vexo {

void set_compare_mode(LoadedSession& loaded, Comparison& compare, ViewState& view, bool on) {
  compare.compare_mode = on;
  rebuild_lap_selection_view(loaded, compare, view);
}

std::optional<MenuCommand> session_menu(const LoadedSession& loaded, bool session_loaded) {
  std::optional<MenuCommand> command;
  if (menu_row("flag", translate("Laps (découpe)…", "Laps (split)…"), session_loaded,
               {translate("Découper le fichier : au curseur, sur trigger d'un canal, ou porte GPS",
                          "Split the file: at cursor, on a channel trigger, or GPS gate")})) {
    close_menu();
    command = MenuCommand::LapSplit;
  }
  if (menu_row(
          "scissors", translate("Mode découpe (curseur)", "Split mode (cursor)"),
          session_loaded && !loaded.split_mode.active,
          {translate(
              "Positionner le curseur, L = marquer une coupe, Entrée = valider, Échap = quitter",
              "Position the cursor, L = mark a cut, Enter = confirm, Esc = quit")})) {
    close_menu();
    command = MenuCommand::SplitMode;
  }
  ImGui::Separator();
  if (menu_row("git-compare-arrows", translate("Mode Comparaison", "Comparison mode"),
               session_loaded,
               {translate("Comparer des tours et des fichiers, chacun dans sa couleur (aussi via "
                          "le sélecteur de mode de la barre)",
                          "Compare laps and files, each in its own colour (also via the mode "
                          "selector in the bar)")})) {
    close_menu();
    command = MenuCommand::CompareMode;
  }
  ImGui::Separator();
  if (menu_row("route", "Circuits…", true,
               {translate("Répertoire des circuits : zone géographique, ligne d'arrivée, splits, "
                          "recalage — reconnus automatiquement au chargement GPS",
                          "Circuit repository: geographic zone, finish line, splits, "
                          "georeference — auto-recognised on GPS load")})) {
    close_menu();
    command = MenuCommand::Circuits;
  }
  if (menu_row("car", translate("Profil véhicule…", "Vehicle profile…"), session_loaded,
               {translate("Masse, empattement, voie, centre de gravité → canaux d'utilisation de "
                          "l'adhérence, de charge aux roues et d'équilibre",
                          "Mass, wheelbase, track, CG height → grip usage, wheel load and "
                          "balance channels")})) {
    close_menu();
    command = MenuCommand::VehicleProfile;
  }
  return command;
}

}  // namespace vexo
