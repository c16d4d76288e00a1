/*
 * Works in two stages around the storing of channels. The first computes latitude and longitude
 * and returns them as requests, leaving the session as it is; the second runs once they are stored
 * and brings the map, then optionally the laps, up to date. The order matters because the second
 * stage reads the stored session.
 */
#include "session/circuits/track_georeference.h"

#include <fmt/format.h>

#include <optional>
#include <utility>

#include "analysis/track_georeference.h"
#include "i18n/i18n.h"
#include "map_model/gps_map_state.h"
#include "session/laps/laps.h"

namespace vexo {

ChannelChanges track_georeference_changes(const LoadedSession& loaded, StatusLine& status,
                                          const GeoTransform& georef, bool cut_laps) {
  ChannelChanges out;
  if (!loaded.session) return out;
  std::optional<GeoreferencedTrack> track = georeference_track(*loaded.session, georef);
  if (!track) return out;
  // One time base for both channels: a copy of a SharedTime shares its times.
  out.add(StoreComputedChannel{"gps_lat", std::move(track->lat), track->times, "°"});
  // The time base is moved only in this second request; moving it in the first would leave this
  // channel without times.
  out.add(StoreComputedChannel{"gps_lng", std::move(track->lng), std::move(track->times), "°"});
  out.add(TrackGeoreferenced{cut_laps});
  if (track->outcome.samples_left_out) {
    status.status_note = StatusNote{
        fmt::format(fmt::runtime(translate(
                        "pos_x et pos_y n'ont pas les mêmes instants : seuls les {} échantillons "
                        "communs sont recalés.",
                        "pos_x and pos_y are not on the same times: only their {} common samples "
                        "are georeferenced.")),
                    track->outcome.paired),
        false};
  }
  return out;
}

void follow_track_georeference(LoadedSession& loaded, Comparison& compare, ViewState& view,
                               const LapConfig& lap_config, bool laps_again) {
  if (!loaded.session) return;
  const Dataset& session = *loaded.session;
  if (view.map_state) {
    refresh_map_track(*view.map_state, session);
  } else {
    // The new map takes the counter's current value, which then advances for the next map.
    view.map_state = new_gps_map_state_auto(session, view.map_counter);
    ++view.map_counter;
  }
  if (laps_again) cut_laps(loaded, compare, view, lap_config);
}

}  // namespace vexo
