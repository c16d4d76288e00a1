#pragma once
#include "session/shell/app_state.h"
#include "settings/prefs.h"

namespace vexo {

// The preferences as the state holds them: the preference record and the lap settings'
// lap-zero choice, which the preferences file keeps too.
Prefs prefs_from_state(const PreferenceState& prefs, const LapConfig& laps);
Prefs prefs_from_state(const AppState& state);
// Writes the preferences file from the state; a failure is dropped.
void store_prefs(const PreferenceState& prefs, const LapConfig& laps);
void store_prefs(const AppState& state);

}  // namespace vexo
