#pragma once
#include "data/lap_config.h"
#include "session/prefs/preference_state.h"
#include "settings/prefs.h"

namespace vexo {

// The preferences as the state holds them: the preference record and the lap settings'
// lap-zero choice, which the preferences file keeps too.
Prefs prefs_from_state(const PreferenceState& prefs, const LapConfig& laps);
// Writes the preferences file from the state; a failure is dropped.
void store_prefs(const PreferenceState& prefs, const LapConfig& laps);

}  // namespace vexo
