#pragma once
// Before the windows are drawn: each live window gets this frame's lap data (and a values
// window the datum of the time windows), then the time windows whose decimated curves no
// longer match their view are rebuilt.

#include "app/app_state.h"

namespace vexo {

void refresh_window_lap_data(AppState& state);
// Returns the number of threads started (0 or 1 stale window: none).
std::size_t decimate_stale_time_windows(AppState& state);

}  // namespace vexo
