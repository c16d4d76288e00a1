/*
 * Passes the preferences and lap settings of the whole state to the narrower overloads.
 */
#include "session/shell/prefs_store.h"

namespace vexo {

Prefs prefs_from_state(const AppState& state) {
  return prefs_from_state(state.prefs, state.analysis.lap_config);
}

void store_prefs(const AppState& state) {
  store_prefs(state.prefs, state.analysis.lap_config);
}

}  // namespace vexo
