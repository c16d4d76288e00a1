#pragma once
// Applying the cuts marked in split mode: they join the manual lap cuts and split mode ends.

#include <span>
#include <vector>

#include "app/app_state.h"

namespace vexo {

// The manual cuts with `added` (session times) merged in: sorted, and a cut less than
// 1e-6 s after the last kept one dropped.
std::vector<double> merge_manual_cuts(std::vector<double> manual, std::span<const double> added);

// Takes the pending cuts out of split mode into the lap settings, each turned from the shown
// axis into session time (the joined laps, or the comparison's axis in compare mode),
// recomputes the laps and leaves split mode.
void apply_pending_cuts(AppState& state);

}  // namespace vexo
