#include "session/shell/prefs_store.h"

namespace vexo {

Prefs prefs_from_state(const AppState& state) {
  Prefs prefs;
  prefs.appearance = state.prefs.settings;
  prefs.lang = state.prefs.lang;
  prefs.last_file = state.prefs.last_file;
  prefs.vbo_utc_offset_h = state.prefs.vbo_utc_offset_h;
  prefs.hide_about_on_startup = state.prefs.hide_about_on_startup;
  prefs.lap0 = state.analysis.lap_config.lap0;
  prefs.map_tiles_plan_url = state.prefs.map_tiles_plan_url;
  prefs.map_tiles_satellite_url = state.prefs.map_tiles_satellite_url;
  prefs.openf1_api_base = state.prefs.openf1_api_base;
  return prefs;
}

void store_prefs(const AppState& state) {
  save_prefs(prefs_from_state(state));
}

}  // namespace vexo
