// The GPS alignment window's body, top to bottom: the description, the session grid, the
// search and its bases, the options, the download row, the log, the error and the summary.
// Each frame first makes the state ready for the loaded session and takes what the jobs
// sent; a finished result is written into channels once, after the rows are drawn.

#include "app/rtk_window/rtk_window.h"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "VexoFramework/context.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/widgets/tooltip.h"
#include "app/rtk_window/rtk_window_parts.h"
#include "app/ui/busy_spinner.h"
#include "app/ui/icon_text_button.h"
#include "data/dataset.h"
#include "i18n/i18n.h"
#include "session/rtk/rtk_answers.h"
#include "session/rtk/rtk_run_rules.h"
#include "session/rtk/rtk_session_prep.h"
#include "session/rtk/rtk_start_time.h"
#include "session/rtk/rtk_summary.h"
#include "session/rtk/rtk_window_state.h"

namespace vexo {

namespace {

// Limits the display only: older lines stay in `s.log`.
constexpr std::size_t kLogLinesShown = 4;
// Both limits are in seconds. `SliderScalar` takes them by address and reads them as the type it
// is told, so they must stay doubles like `smoothing_s`.
constexpr double kSmoothingMin = 30.0;
constexpr double kSmoothingMax = 600.0;

void correction_options_row(RtkWindowState& s) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(translate("Lissage de l'erreur (s)", "Error smoothing (s)"));
  ImGui::SameLine();
  ImGui::SetNextItemWidth(fw::pt(140));
  // The clamp flag also holds values typed with Ctrl+click within 30 to 600, which the slider
  // alone would let through. The format rounds an edited value to whole seconds.
  ImGui::SliderScalar("##rtk_smoothing", ImGuiDataType_Double, &s.smoothing_s, &kSmoothingMin,
                      &kSmoothingMax, "%.0f", ImGuiSliderFlags_AlwaysClamp);
  ImGui::SameLine();
  // Dear ImGui hides what follows `##` but hashes the whole label, so the ID still differs between
  // the two languages.
  const std::string label =
      std::string(translate("correction absolue", "absolute correction")) + "##rtk_absolute";
  ImGui::Checkbox(label.c_str(), &s.absolute);
  if (ImGui::IsItemHovered()) {
    fw::tooltip(
        translate("Utiliser les coordonnées officielles de la base (corrige aussi le "
                  "biais absolu). Décoché : seule la dérive est corrigée.",
                  "Use the base's official coordinates (also fixes the absolute bias). "
                  "Unchecked: only the drift is corrected."));
  }
}

// The button, the spinner and the date message have separate conditions, so an invalid start is
// reported even while a run is working.
void download_row(RtkWindowState& s, const RtkWindowContext& frame,
                  const std::optional<double>& start) {
  const bool enabled = rtk_run_enabled(s, frame.session, start);
  ImGui::BeginDisabled(!enabled);
  const bool clicked = icon_text_button(
      "download", translate("Télécharger et recaler", "Download and align"), "rtk_download");
  ImGui::EndDisabled();
  // `*start` is read without a test of its own here: it depends on `rtk_run_enabled` returning
  // false when `start` is empty.
  if (clicked && enabled) {
    start_rtk_run(s, frame.session, *start, frame.addresses, frame.session_serial);
    fw::context().request_repaint(0.15);
  }
  if (s.run_rx) {
    ImGui::SameLine();
    busy_spinner();
  }
  if (!start) {
    ImGui::SameLine();
    rtk_coloured_text(translate("Date/heure de session invalide.", "Invalid session date/time."),
                      fw::current_palette().loss);
  }
}

void log_lines(const RtkWindowState& s) {
  // The `min` keeps the unsigned subtraction from wrapping on a short log: 10 lines give 6 and
  // show the last four, 2 lines give 0 and show both.
  const std::size_t first = s.log.size() - std::min(s.log.size(), kLogLinesShown);
  for (std::size_t i = first; i < s.log.size(); ++i) rtk_weak_text(s.log[i]);
}

void summary(const rtk::RtkResult& r) {
  ImGui::Separator();
  rtk_strong_text(rtk_summary_text(r));
  const std::string shift = rtk_shift_text(r);
  ImGui::TextUnformatted(shift.c_str());
  for (const std::string& note : r.notes) rtk_weak_text(note);
  // A wrap position of 0 means the window's right edge. `TextUnformatted` does not wrap by itself,
  // and the push must be matched by the pop below.
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(translate(
      "Canaux créés : gps_rtk_lat, gps_rtk_lng (+ alt, de, dn). Sélectionnables dans la carte "
      "via ⚙.",
      "Channels created: gps_rtk_lat, gps_rtk_lng (+ alt, de, dn). Selectable in the map via ⚙."));
  ImGui::PopTextWrapPos();
}

}  // namespace

// The medians and the start time are computed once, before any row, so all rows of a frame work
// from the same values. Changes the user makes in the rows reach them on the next frame.
std::optional<std::vector<rtk::CorrectedChannel>> show_rtk_window(RtkWindowState& s,
                                                                  const RtkWindowContext& frame) {
  const Dataset& ds = frame.session;
  // Has to come before the medians and the start time, which read the channel names and the texts
  // held in `s`.
  prepare_rtk_for_session(s, ds);
  // The jobs answer without the user doing anything: frames keep coming while they work.
  if (collect_rtk_answers(s, frame.session_serial)) fw::context().request_repaint(0.15);
  // A median gives one position for the whole recording and is hardly moved by a few stray fixes.
  // Without a value, the grid shows its message and the search stays disabled.
  const std::optional<double> lat = channel_median(ds, s.lat_channel);
  const std::optional<double> lon = channel_median(ds, s.lon_channel);
  const std::optional<double> start = rtk_start_time(s.date_text, s.time_text, s.utc_offset_h);

  rtk_weak_text(translate(
      "Corrige la trace GPS avec l'erreur mesurée au même moment par une station de base fixe "
      "proche (réseaux publics gratuits). Supprime la dérive lente et le biais commun — gain "
      "sub-métrique, pas du RTK centimétrique (le fichier ne contient pas d'observations "
      "brutes).",
      "Corrects the GPS track with the error measured at the same time by a nearby fixed base "
      "station (free public networks). Removes slow drift and common bias — sub-metre gain, not "
      "cm-level RTK (the file has no raw observations)."));
  ImGui::Separator();
  rtk_strong_text("Session");
  rtk_session_grid(s, ds, lat, lon);
  ImGui::Separator();
  rtk_search_rows(s, frame, lat, lon);
  ImGui::Separator();
  correction_options_row(s);
  download_row(s, frame, start);
  log_lines(s);
  if (s.error) rtk_coloured_text(*s.error, fw::current_palette().loss);
  // Noted before `apply_rtk_result`, which receives `s` to modify: afterwards these fields may no
  // longer tell that a result was waiting in this frame.
  const bool writing = s.result && !s.applied;
  std::optional<std::vector<rtk::CorrectedChannel>> written = apply_rtk_result(s, ds);
  // The error of a failed writing is drawn above: the next frame shows it.
  if (writing) fw::context().request_repaint(0.0);
  // Depends on the result alone, not on `applied`, so the summary stays on screen for as long as
  // the state holds the result.
  if (s.result) summary(*s.result);
  return written;
}

}  // namespace vexo
