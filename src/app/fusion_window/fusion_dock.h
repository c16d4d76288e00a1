#pragma once
// The fusion dock: a three-step wizard over the session's fusion settings, which it edits in
// place. It runs nothing itself: it asks for a run whenever a change is committed or the
// compute button is clicked, and the frame runs it once every window is drawn.

#include "data/dataset.h"
#include "data/fusion_config.h"
#include "session/analysis/fusion_dock_state.h"

namespace vexo {

// Draws nothing and asks nothing while the dock is closed. True when a run is asked for.
bool show_fusion_dock(FusionDockState& dock, const Dataset& session, FusionConfig& config);

}  // namespace vexo
