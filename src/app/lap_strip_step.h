#pragma once
// The lap strip under the central area: its inputs, keys, panel and requests.

#include "VexoFramework/panels.h"
#include "app/app_state.h"

namespace vexo {

// Runs only while the strip is shown and the session has laps.
void lap_strip_step(fw::PanelStack& panels, AppState& state);

}  // namespace vexo
