#pragma once
// The georeference of a track-frame session as the application runs it: the session's
// pos_x/pos_y turned into gps_lat/gps_lng with the state's transform, and the map put on them.

#include "session/shell/app_state.h"

namespace vexo {

// Rewrites the session's computed "gps_lat" and "gps_lng" with `analysis.track_georef`, then
// refreshes the live map's track or, without one, opens a map on the session. Nothing happens
// without a session holding "pos_x" and "pos_y" samples. When the two were not on the same
// times and some samples had no partner, the status line says how many were placed.
void apply_track_georeference(LoadedSession& loaded, const Comparison& compare, ViewState& view,
                              FormulaRecompute& formulas, StatusLine& status,
                              const GeoTransform& georef);

}  // namespace vexo
