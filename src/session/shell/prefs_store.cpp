#include "session/shell/prefs_store.h"

namespace vexo {

Prefs prefs_from_state(const PreferenceState& state, const LapConfig& laps) {
  Prefs prefs;
  prefs.appearance = state.settings;
  prefs.lang = state.lang;
  prefs.last_file = state.last_file;
  prefs.vbo_utc_offset_h = state.vbo_utc_offset_h;
  prefs.hide_about_on_startup = state.hide_about_on_startup;
  prefs.lap0 = laps.lap0;
  prefs.map_tiles_plan_url = state.map_tiles_plan_url;
  prefs.map_tiles_satellite_url = state.map_tiles_satellite_url;
  prefs.openf1_api_base = state.openf1_api_base;
  prefs.open_meteo_api_base = state.open_meteo_api_base;
  prefs.opentopodata_api_base = state.opentopodata_api_base;
  prefs.maptiler_api_base = state.maptiler_api_base;
  return prefs;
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
