/*
 * Copies chosen fields of the application state into a `Prefs` value and passes it to
 * `save_prefs`; the state itself is only read.
 */
#include "app/prefs_store.h"

namespace vexo {

Prefs prefs_from_state(const AppState& state) {
  Prefs prefs;
  prefs.appearance = state.settings;
  prefs.lang = state.lang;
  prefs.last_file = state.last_file;
  prefs.vbo_utc_offset_h = state.vbo_utc_offset_h;
  prefs.hide_about_on_startup = state.hide_about_on_startup;
  prefs.lap0 = state.lap_config.lap0;
  return prefs;
}

void store_prefs(const AppState& state) {
  save_prefs(prefs_from_state(state));
}

}  // namespace vexo
