/*
 * Gathers the preference record and the lap-zero choice into one value and saves it.
 */
#include "session/prefs/stored_prefs.h"

namespace vexo {

Prefs prefs_from_state(const PreferenceState& state, const LapConfig& laps) {
  return Prefs{.user = state.user, .lap0 = laps.lap0};
}

void store_prefs(const PreferenceState& prefs, const LapConfig& laps) {
  save_prefs(prefs_from_state(prefs, laps));
}

}  // namespace vexo
