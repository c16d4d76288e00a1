#include <imgui.h>

#include <algorithm>

#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/tooltip.h"
#include "app/menus/menu_bodies.h"
#include "app/menus/menu_rows.h"
#include "i18n/i18n.h"
#include "session/menus/command_availability.h"

namespace vexo {

std::optional<MenuCommand> channels_menu(const LoadedSession& loaded, const Comparison& compare,
                                         const AttachedMedia& media, const SessionJobs& jobs,
                                         AnalyseurConfig& analyseur, bool session_loaded,
                                         bool has_position) {
  std::optional<MenuCommand> command;
  if (menu_row("ruler", translate("Canal distance (m)", "Distance channel (m)"), session_loaded,
               {translate("Ajoute un canal « distance » (intégration vitesse, sinon cumul GPS) "
                          "pour superposer deux tours alignés sur la distance (axe X d'une "
                          "fenêtre X/Y)",
                          "Adds a “distance” channel (speed integration, else GPS sum) to "
                          "overlay two laps aligned by distance (an X/Y window's X axis)")})) {
    close_menu();
    command = MenuCommand::DistanceChannel;
  }
  if (menu_row(
          "gauge",
          translate("Accélérations GPS (repère véhicule)", "GPS accelerations (vehicle frame)"),
          session_loaded,
          {translate("Recalcule « gps_a_long » et « gps_a_lat » (g) depuis la trace GPS, dans "
                     "l'axe de la voiture, pente comprise (« gps_slope », %). Créés d'office au "
                     "chargement ; à refaire après un recalage GPS.",
                     "Recomputes “gps_a_long” and “gps_a_lat” (g) from the GPS track, in the "
                     "car's axes, slope included (“gps_slope”, %). Created automatically on "
                     "load; redo after a GPS alignment.")})) {
    close_menu();
    command = MenuCommand::GpsAccelerations;
  }
  if (submenu_row("gauge", translate("Estimation du régime", "Engine speed estimate"),
                  sound_engine_speed_available())) {
    engine_speed_menu(analyseur, engine_speed_estimator_available(media));
    ImGui::EndMenu();
  }
  const bool comparing = delta_channels_available(loaded, compare);
  if (menu_row("timer", translate("Piste de delta-temps", "Delta-time trace"), comparing,
               {translate("Ajoute un canal « delta_t » : temps perdu/gagné vs le tour de "
                          "référence (barre de tours), en fonction de la distance — voir où le "
                          "temps part. Demande le mode Comparaison.",
                          "Adds a “delta_t” channel: time lost/gained vs the reference lap (lap "
                          "bar), along distance — see where time goes")})) {
    close_menu();
    command = MenuCommand::DeltaTimeTrace;
  }
  if (menu_row("map-pin", translate("Écart de temps (par point GPS)", "Delta-time (by GPS point)"),
               comparing,
               {translate("Ajoute un canal « delta_gps » : écart vs le tour de référence apparié "
                          "par le point GPS le plus proche (et non par la distance calculée)",
                          "Adds a “delta_gps” channel: delta vs the reference lap matched by "
                          "nearest GPS point (not by computed distance)")})) {
    close_menu();
    command = MenuCommand::DeltaTimeByGps;
  }
  ImGui::Separator();
  // The fusion dock and the RTK window are not here yet: their rows stay dimmed.
  menu_row("sigma", "Fusion (Kalman)…", false);
  menu_row("satellite-dish", translate("Recalage GPS (DGNSS)…", "GPS alignment (DGNSS)…"), false);
  // pos_x alone enables it: the window then says that pos_y is missing.
  const bool has_pos_x = loaded.session && find_channel_exact(*loaded.session, "pos_x").has_value();
  if (menu_row("pin", translate("Recaler position sur carte…", "Georeference position on map…"),
               has_pos_x,
               {translate("Poser un tracé pos_x/pos_y (F1) sur la carte OSM : offset, rotation, "
                          "échelle",
                          "Place a pos_x/pos_y (F1) trace on the OSM map: offset, rotation, "
                          "scale")})) {
    close_menu();
    command = MenuCommand::Georeference;
  }
  if (jobs.elevation_receiver) {
    menu_row("mountain", translate("Altitude…  (en cours)", "Elevation…  (running)"), false);
  } else if (elevation_row(translate("Altitude (terrain)", "Elevation (terrain)"), has_position)) {
    if (const auto source = elevation_source_menu()) {
      command = static_cast<MenuCommand>(static_cast<int>(MenuCommand::ElevationOpenMeteo) +
                                         static_cast<int>(*source));
    }
    ImGui::EndMenu();
  }
  ImGui::Separator();
  if (menu_row("square-function", translate("Canaux virtuels…", "Virtual channels…"),
               session_loaded,
               {translate("Canaux calculés par une formule (sauvés dans la disposition)",
                          "Channels computed from a formula (saved in the layout)")})) {
    close_menu();
    command = MenuCommand::VirtualChannels;
  }
  if (menu_row("circle-help", translate("Référence des fonctions…", "Function reference…"),
               session_loaded)) {
    close_menu();
    command = MenuCommand::FunctionReference;
  }
  ImGui::Separator();
  if (menu_row("link", translate("Alias de canaux…", "Channel aliases…"), session_loaded)) {
    close_menu();
    command = MenuCommand::Aliases;
  }
  if (menu_row("book-a", translate("Glossaire des canaux…", "Channel glossary…"), true)) {
    close_menu();
    command = MenuCommand::Glossary;
  }
  return command;
}

void engine_speed_menu(AnalyseurConfig& a, bool estimator_available) {
  if (menu_check_row(
          "gauge", translate("Estimer le régime par le son", "Estimate engine speed from sound"),
          a.estimer_regime, true,
          {translate(
              "Canal « RPM_VIDEO » (tr/min), calculé d'office dès qu'une vidéo avec bande son est "
              "dans la séance : pour chaque fréquence de la plage étudiée, un peigne harmonique "
              "mesure si le son porte ses multiples ; la suite de fréquences la plus plausible sur "
              "toute la piste (sans saut au-delà du saut max.) donne le régime, × 120 / nombre de "
              "cylindres (moteur 4 temps).",
              "Channel RPM_VIDEO (rpm), computed automatically as soon as a video with a sound "
              "track is in the session: for each frequency of the studied range, a harmonic comb "
              "measures whether the sound carries its multiples; the most plausible sequence of "
              "frequencies over the whole track (no jump beyond the max. jump) gives the engine "
              "speed, × 120 / number of cylinders (four-stroke engine).")})) {
    a.estimer_regime = !a.estimer_regime;
  }
  // cylinders_row
  ImGui::Dummy({fw::pt(22), 0});
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(translate("Cylindres", "Cylinders"));
  ImGui::SameLine();
  int cylinders = static_cast<int>(std::clamp<std::uint32_t>(a.cylindres, 1, 16));
  ImGui::SetNextItemWidth(fw::pt(64));
  if (ImGui::DragInt("##cylindres", &cylinders, 0.1f, 1, 16, "%d", ImGuiSliderFlags_AlwaysClamp)) {
    a.cylindres = static_cast<std::uint32_t>(std::clamp(cylinders, 1, 16));
  }
  if (ImGui::IsItemHovered()) {
    fw::tooltip(translate(
        "Moteur 4 temps : régime = fréquence × 120 / cylindres (× 30 pour un 4 cylindres).",
        "Four-stroke engine: speed = frequency × 120 / cylinders (× 30 for four cylinders)."));
  }
  ImGui::Separator();
  if (menu_row(
          "audio-waveform", translate("Estimateur de régime…", "Engine speed estimator…"),
          estimator_available,
          {translate("Fenêtre flottante : le spectre du son à l'instant du curseur, ou un rainfall "
                     "des dernières secondes, et les réglages de l'estimation (plage étudiée, saut "
                     "max., taille de FFT). Changer un réglage relance le calcul du régime.",
                     "Floating window: the sound spectrum at the cursor, or a rainfall of the last "
                     "seconds, and the estimate's settings (studied range, max. jump, FFT size). "
                     "Changing a setting reruns the engine speed estimate."),
           translate("Demande une vidéo dans la séance (Fichier → Importer vidéo…)",
                     "Needs a video in the session (File → Import video…)")})) {
    a.open = true;
    close_menu();
  }
}

std::optional<ElevationSource> elevation_source_menu() {
  ImGui::TextDisabled("%s", translate("Source d'élévation (DEM)", "Elevation source (DEM)"));
  std::optional<ElevationSource> chosen;
  for (const ElevationSource source : kElevationSources) {
    if (ImGui::Button(elevation_source_label(source))) chosen = source;
  }
  if (chosen) close_menu();
  return chosen;
}

}  // namespace vexo
