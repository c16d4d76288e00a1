/*
 * Empties the joined-lap view with its lists and total, then refreshes the curve caches against
 * that cleared state.
 */
#include "app/services/lap_selection_view.h"

#include "app/session_install.h"

namespace vexo {

void rebuild_lap_selection_view(AppState& state) {
  LoadedSession& loaded = state.loaded;
  loaded.lap_view.reset();
  loaded.joined_segments.clear();
  loaded.joined_laps.clear();
  loaded.joined_sector_durations.clear();
  loaded.joined_total_s = 0.0;
  refresh_all_curve_caches(state);
}

}  // namespace vexo
