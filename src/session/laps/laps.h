#pragma once
// Everything in the state that derives from the laps, brought back in line with the session,
// its lap settings and its sector lines: run after an install, a circuit, a new compared
// file, a layout, and whenever the lap settings or the channels they read change.

#include <string>
#include <utility>

#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"
#include "session/view/view_state.h"

namespace vexo {

// The latitude and longitude channel names every lap computation of one recomputation uses:
// the live map's pair where the session holds it, else the session's best pair, else
// "gps_lat"/"gps_lng".
std::pair<std::string, std::string> lap_position_channel_names(const LoadedSession& loaded,
                                                               const ViewState& view);

// Recomputes the session's laps (kept when the source gave them), their sectors and top
// speeds, the laps of the compared files (those the source gave excepted), prunes the lap
// selection, the lap marks and the comparison entries of vanished laps, and clears
// `laps_edited`.
void cut_laps(LoadedSession& loaded, Comparison& compare, const ViewState& view,
              const LapConfig& config);

// `cut_laps`, then asks the channel step for the joined-laps view built again.
void recompute_laps(LoadedSession& loaded, Comparison& compare, const ViewState& view,
                    const LapConfig& config);

// Recomputes the laps when the pair the live map draws from is no longer the one they were
// cut on (a channel picked, the automatic choice set back, another tab's map); true when it
// did.
bool recompute_laps_on_new_positions(LoadedSession& loaded, Comparison& compare,
                                     const ViewState& view, const LapConfig& config);

}  // namespace vexo
