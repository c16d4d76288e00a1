#pragma once
// The georeference of a track-frame session as the application runs it: the session's
// pos_x/pos_y turned into gps_lat/gps_lng with the state's transform, and the map put on them.

#include "session/channels/channel_requests.h"
#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"
#include "session/status/status_line.h"
#include "session/view/view_state.h"

namespace vexo {

// The requests that store the session's computed "gps_lat" and "gps_lng" made with
// `georef`, followed by a `TrackGeoreferenced` request (with `cut_laps`). None without a
// session holding "pos_x" and "pos_y" samples. When the two were not on the same times and
// some samples had no partner, the status line says how many were placed.
ChannelChanges track_georeference_changes(const LoadedSession& loaded, StatusLine& status,
                                          const GeoTransform& georef, bool cut_laps = false);

// Once the georeferenced channels are stored: refreshes the live map's track or, without
// one, opens a map on the session, then, with `laps_again`, cuts the laps again on them (the
// joined-laps view is left to the caller).
void follow_track_georeference(LoadedSession& loaded, Comparison& compare, ViewState& view,
                               const LapConfig& lap_config, bool laps_again);

}  // namespace vexo
