/*
 * Judges, describes and clears the clock offset remembered for VBOX logs. The texts are fragments:
 * those with a leading space are appended directly to another note. Clearing updates the
 * preferences first, then the status line.
 */
#include "session/video/vbox_clock_offset.h"

#include <fmt/format.h>

#include <cmath>

#include "i18n/i18n.h"
#include "session/prefs/stored_prefs.h"
#include "session/video/camera_note_text.h"

namespace vexo {

// Both limits count: -14 passes, while 14.25 and NaN do not.
bool is_clock_setting_offset(double hours) {
  return std::isfinite(hours) && std::fabs(hours) <= kLargestClockSettingH;
}

std::string remembered_offset_note(double hours) {
  return fmt::format(fmt::runtime(translate(" Horloge VBOX décalée de {:+} h (décalage retenu).",
                                            " VBOX clock shifted by {:+} h (remembered offset).")),
                     hours);
}

std::string offset_not_remembered_note() {
  return translate(
      " Décalage non retenu pour les prochains journaux VBOX : aucun réglage d'horloge ne "
      "l'explique.",
      " Not remembered for the next VBOX logs: no clock setting explains it.");
}

std::string remembered_offset_cleared_note() {
  return translate(
      "Décalage VBOX retenu effacé : les prochains journaux VBOX gardent leur propre horloge.",
      "Remembered VBOX offset cleared: the next VBOX logs keep their own clock.");
}

void forget_vbox_offset(PreferenceState& prefs, const LapConfig& laps, StatusLine& status) {
  // Zero stands for no remembered offset: opening a log then shifts nothing.
  prefs.user.vbo_utc_offset_h = 0.0;
  store_prefs(prefs, laps);
  const std::string text = remembered_offset_cleared_note();
  if (status.status_note && status.status_note->camera) {
    // The fact is kept as a flag and the text rebuilt from it, so the sentence survives a language
    // switch and is not doubled by a second call.
    status.status_note->camera->remembered_offset_cleared = true;
    status.status_note->text = camera_note_text(*status.status_note->camera);
    status.status_note->remembered_vbo_offset_h.reset();
  } else if (status.status_note && !status.status_note->text.empty()) {
    status.status_note->text += " " + text;
    // Withdraws the offer to forget an offset that is already forgotten.
    status.status_note->remembered_vbo_offset_h.reset();
  } else {
    status.status_note = StatusNote{text, false};
  }
}

}  // namespace vexo
