#pragma once
// What the windows asked for during the frame, applied right after the central area in a
// fixed order: the shared X range, lap cuts, a time shift of the selected compared entry,
// gates and splits from the map, and a zoom of every time window to one range. A channel a
// window refused to take is told in the status line.

#include "data/lap_config.h"
#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"
#include "session/status/status_line.h"
#include "session/view/view_state.h"

namespace vexo {

void apply_window_requests(LoadedSession& loaded, Comparison& compare, ViewState& view,
                           LapConfig& lap_config, StatusLine& status);

}  // namespace vexo
