#pragma once
// The VBOX clock offset the preferences remember: a logger's clock setting (local time instead
// of UTC, at most 14 h away), applied to every later VBOX log. An offset no clock setting
// explains is not remembered unless the user asks for it, a remembered one is told wherever
// it moves a log, and it can be forgotten from there.

#include <string>

#include "session/prefs/preference_state.h"
#include "session/status/status_line.h"

namespace vexo {

// The farthest a clock set to a time zone's local time lies from UTC.
inline constexpr double kLargestClockSettingH = 14.0;

// True for an offset a clock or time-zone setting explains: finite and at most 14 h either way.
bool is_clock_setting_offset(double hours);

// " Horloge VBOX décalée de +2 h (décalage retenu).": appended to a log's import note.
std::string remembered_offset_note(double hours);
// " Décalage non retenu …": appended to a merge's clock shift that no clock setting explains.
std::string offset_not_remembered_note();

// "Décalage VBOX retenu effacé : …": told once the remembered offset is forgotten.
std::string remembered_offset_cleared_note();

// Clears the remembered offset, stores the preferences and says so in the status line (after
// the note already there).
void forget_vbox_offset(PreferenceState& prefs, const LapConfig& laps, StatusLine& status);

}  // namespace vexo
