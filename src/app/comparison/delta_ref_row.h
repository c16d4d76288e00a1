#pragma once
// The row that chooses what the comparison's deltas are measured against: the fastest
// ticked lap, the first ticked selection, or the lap designated with "Δréf".

#include "session/comparison/comparison_state.h"

namespace vexo {

// "Écarts vs" and the three choices on the current line; a click sets `mode`.
void delta_ref_mode_row(DeltaRefMode& mode);

}  // namespace vexo
