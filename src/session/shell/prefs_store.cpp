#include "session/shell/prefs_store.h"

namespace vexo {

Prefs prefs_from_state(const PreferenceState& state, const LapConfig& laps) {
  return Prefs{.user = state.user, .lap0 = laps.lap0};
}

Prefs prefs_from_state(const AppState& state) {
  return prefs_from_state(state.prefs, state.analysis.lap_config);
}

void store_prefs(const PreferenceState& prefs, const LapConfig& laps) {
  save_prefs(prefs_from_state(prefs, laps));
}

void store_prefs(const AppState& state) {
  store_prefs(state.prefs, state.analysis.lap_config);
}

}  // namespace vexo
