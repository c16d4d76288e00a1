/*
 * Applies the track georeference to the loaded session, then brings what depends on the position
 * channels in step: formulas and curves first, the map next, and finally a status note when some
 * samples had no partner.
 */
#include "app/services/track_georeference.h"

#include <fmt/format.h>

#include <cstddef>
#include <vector>

#include "analysis/track_georeference.h"
#include "app/formula_refresh.h"
#include "windows/i18n.h"

namespace vexo {

void apply_track_georeference(AppState& state) {
  if (!state.loaded.session) return;
  Dataset& session = *state.loaded.session;
  const std::optional<TrackGeoreference> done =
      georeference_track(session, state.analysis.track_georef);
  if (!done) return;
  // Curves showing the position channels and formulas reading them follow the new values.
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < session.channels.size(); ++i) {
    const Channel& ch = session.channels[i];
    // Only virtual channels count as changed; a gps_lat or gps_lng that is not virtual stays off
    // the list.
    if (ch.is_virtual && (ch.name == "gps_lat" || ch.name == "gps_lng")) changed.push_back(i);
  }
  recompute_formulas_and_refresh(state.loaded, state.compare, state.view, state.jobs.formula_recompute, state.status, std::move(changed));
  if (state.view.map_state) {
    refresh_map_track(*state.view.map_state, session);
  } else {
    // The new map takes the counter's present value and the increment leaves the next one a
    // different number: at 3, this map gets 3 and the next 4.
    state.view.map_state = new_gps_map_state_auto(session, state.view.map_counter);
    ++state.view.map_counter;
  }
  if (done->samples_left_out) {
    state.status.status_note = StatusNote{
        fmt::format(fmt::runtime(translate(
                        "pos_x et pos_y n'ont pas les mêmes instants : seuls les {} échantillons "
                        "communs sont recalés.",
                        "pos_x and pos_y are not on the same times: only their {} common samples "
                        "are georeferenced.")),
                    done->paired),
        false};
  }
}

}  // namespace vexo
