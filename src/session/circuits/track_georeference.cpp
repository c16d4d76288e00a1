#include "session/circuits/track_georeference.h"

#include <fmt/format.h>

#include <cstddef>
#include <vector>

#include "analysis/track_georeference.h"
#include "i18n/i18n.h"
#include "session/computed_channels/formula_refresh.h"

namespace vexo {

void apply_track_georeference(LoadedSession& loaded, const Comparison& compare, ViewState& view,
                              FormulaRecompute& formulas, StatusLine& status,
                              const GeoTransform& georef) {
  if (!loaded.session) return;
  Dataset& session = *loaded.session;
  const std::optional<TrackGeoreference> done = georeference_track(session, georef);
  if (!done) return;
  // Curves showing the position channels and formulas reading them follow the new values.
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < session.channels.size(); ++i) {
    const Channel& ch = session.channels[i];
    if (ch.is_virtual && (ch.name == "gps_lat" || ch.name == "gps_lng")) changed.push_back(i);
  }
  recompute_formulas_and_refresh(loaded, compare, view, formulas, status, std::move(changed));
  if (view.map_state) {
    refresh_map_track(*view.map_state, session);
  } else {
    view.map_state = new_gps_map_state_auto(session, view.map_counter);
    ++view.map_counter;
  }
  if (done->samples_left_out) {
    status.status_note = StatusNote{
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
