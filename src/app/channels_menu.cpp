/*
 * Draws the rows of the channels menu and the bodies of its engine speed and elevation submenus.
 * No channel is computed here: the engine speed rows write straight into state.analysis.analyseur,
 * and the elevation sources are listed without an action. Each submenu body has to run while its
 * menu is open, between a submenu_row that returned true and the matching EndMenu.
 */
#include <imgui.h>

#include <algorithm>

#include "VexoFramework/theme.h"
#include "app/menu_bodies.h"
#include "app/menu_rows.h"
#include "windows/i18n.h"

namespace vexo {

// Rows given false as their enabled argument also have their result ignored, so choosing them can
// have no effect. has_position matters only to the elevation submenu.
void channels_menu(AppState& state, bool session_loaded, bool has_position) {
  // The distance, GPS-acceleration and delta-time commands belong to the computed channels,
  // which are not here yet: their rows stay dimmed.
  menu_row("ruler", translate("Canal distance (m)", "Distance channel (m)"), false);
  menu_row("gauge",
           translate("Accélérations GPS (repère véhicule)", "GPS accelerations (vehicle frame)"),
           false);
  // The estimate reads the video's sound track, which is not here yet.
  if (submenu_row("gauge", translate("Estimation du régime", "Engine speed estimate"), false)) {
    engine_speed_menu(state);
    // ImGui wants EndMenu only after a menu that reported itself open, so it belongs inside the
    // branch.
    ImGui::EndMenu();
  }
  menu_row("timer", translate("Piste de delta-temps", "Delta-time trace"), false);
  menu_row("map-pin", translate("Écart de temps (par point GPS)", "Delta-time (by GPS point)"),
           false);
  ImGui::Separator();
  // The fusion dock, the RTK, georeference, virtual-channel, function-reference, alias and
  // glossary windows are not here yet: their rows stay dimmed.
  menu_row("sigma", "Fusion (Kalman)…", false);
  menu_row("satellite-dish", translate("Recalage GPS (DGNSS)…", "GPS alignment (DGNSS)…"), false);
  menu_row("pin", translate("Recaler position sur carte…", "Georeference position on map…"), false);
  // While the receiver is set, a dimmed row takes the submenu's place, so the list of sources
  // cannot be opened during a running job.
  if (state.jobs.elevation_receiver) {
    menu_row("mountain", translate("Altitude…  (en cours)", "Elevation…  (running)"), false);
  } else if (submenu_row("mountain", translate("Altitude (terrain)", "Elevation (terrain)"),
                         has_position)) {
    elevation_source_menu(state);
    ImGui::EndMenu();
  }
  ImGui::Separator();
  menu_row("square-function", translate("Canaux virtuels…", "Virtual channels…"), false);
  menu_row("circle-help", translate("Référence des fonctions…", "Function reference…"), false);
  ImGui::Separator();
  menu_row("link", translate("Alias de canaux…", "Channel aliases…"), false);
  menu_row("book-a", translate("Glossaire des canaux…", "Channel glossary…"), false);
}

// Edits the settings in place, so a change is stored at once with no confirming step.
void engine_speed_menu(AppState& state) {
  AnalyseurConfig& a = state.analysis.analyseur;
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
    // The row reports the click and the flag is flipped here. close_menu is not called, unlike for
    // the estimator row below.
    a.estimer_regime = !a.estimer_regime;
  }
  // cylinders_row
  ImGui::Dummy({fw::pt(22), 0});
  // The empty item followed by SameLine indents the label by 22 points.
  ImGui::SameLine();
  // Plain text sits higher than text inside a framed field; this lowers the label to the baseline
  // of the number beside it.
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(translate("Cylindres", "Cylinders"));
  ImGui::SameLine();
  // The number of cylinders divides in the speed formula, so the range starts at 1. Only the copy
  // shown is clamped: a stored 0 appears as 1 and a stored 40 as 16, while the setting keeps its
  // value until the user changes the field.
  int cylinders = static_cast<int>(std::clamp<std::uint32_t>(a.cylindres, 1, 16));
  ImGui::SetNextItemWidth(fw::pt(64));
  // At a speed of 0.1 per pixel, about ten pixels of dragging change the count by one. AlwaysClamp
  // applies the limits to a typed number too, which ImGui otherwise lets through.
  if (ImGui::DragInt("##cylindres", &cylinders, 0.1f, 1, 16, "%d", ImGuiSliderFlags_AlwaysClamp)) {
    // Clamped while still signed, so a negative number could not turn into a huge unsigned one.
    a.cylindres = static_cast<std::uint32_t>(std::clamp(cylinders, 1, 16));
  }
  // Refers to the last item, so it has to stay right after the number field. As an example of the
  // formula, a frequency of 100 with four cylinders gives 100 × 120 / 4 = 3000 rpm.
  if (ImGui::IsItemHovered()) {
    ImGui::SetTooltip(
        "%s",
        translate(
            "Moteur 4 temps : régime = fréquence × 120 / cylindres (× 30 pour un 4 cylindres).",
            "Four-stroke engine: speed = frequency × 120 / cylinders (× 30 for four cylinders)."));
  }
  ImGui::Separator();
  // The row is enabled only while a video is present, whatever the state of the check box above.
  if (menu_row(
          "audio-waveform", translate("Estimateur de régime…", "Engine speed estimator…"),
          state.media.video.has_value(),
          {translate("Fenêtre flottante : le spectre du son à l'instant du curseur, ou un rainfall "
                     "des dernières secondes, et les réglages de l'estimation (plage étudiée, saut "
                     "max., taille de FFT). Changer un réglage relance le calcul du régime.",
                     "Floating window: the sound spectrum at the cursor, or a rainfall of the last "
                     "seconds, and the estimate's settings (studied range, max. jump, FFT size). "
                     "Changing a setting reruns the engine speed estimate."),
           translate("Demande une vidéo dans la séance (Fichier → Importer vidéo…)",
                     "Needs a video in the session (File → Import video…)")})) {
    // Opening is just a flag in the settings; the menu is closed in the same step.
    a.open = true;
    close_menu();
  }
}

// Draws the content of the elevation submenu, a title and the list of sources, and changes nothing
// in the state.
void elevation_source_menu(AppState& state) {
  ImGui::TextDisabled("%s", translate("Source d'élévation (DEM)", "Elevation source (DEM)"));
  // The elevation download belongs to the maps, which are not here yet: the sources are
  // listed and dimmed.
  ImGui::BeginDisabled();
  // A button inside BeginDisabled never reports a click, which is why the three results are not
  // looked at.
  ImGui::Button(translate("Open-Meteo — Copernicus 90 m (mondial, bonne dispo)",
                          "Open-Meteo — Copernicus 90 m (global, good uptime)"));
  ImGui::Button(
      translate("OpenTopoData — SRTM 30 m (mondial)", "OpenTopoData — SRTM 30 m (global)"));
  ImGui::Button("OpenTopoData — EU-DEM 25 m (Europe)");
  ImGui::EndDisabled();
  (void)state;
}

}  // namespace vexo
