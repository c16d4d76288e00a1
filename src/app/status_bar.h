#pragma once
#include "app/app_state.h"

namespace vexo {

// The status bar's row: split-mode toolbar, reference-time hint, the session summary, the
// error and the notice (a click dismisses the notice), the version and the zoom control.
void status_bar_body(AppState& state);

// The information shown for a session: the largest value count of any channel (the time
// base's length without channels).
std::size_t session_sample_count(const Dataset& ds);

}  // namespace vexo
