#pragma once
#include "session/shell/app_state.h"

namespace vexo {

// The calibration edits the plot windows of the active tab asked for this frame, taken in
// window order and applied to the session (and its joined-laps copy) with the curves of
// every tab that show those channels refreshed. Without a session they are dropped.
void apply_window_calibration_edits(LoadedSession& loaded, const Comparison& compare,
                                    ViewState& view, FormulaRecompute& formulas,
                                    StatusLine& status);

}  // namespace vexo
