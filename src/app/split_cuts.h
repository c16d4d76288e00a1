#pragma once
// Confirming the cuts marked in split mode: they join the manual lap cuts and split mode
// ends.

#include <span>
#include <vector>

#include "app/app_state.h"

namespace vexo {

// The manual cuts with `added` merged in: added times in lap-view time go through the
// joined-laps mapping first (kept as they are without one); the result is sorted and a cut
// less than 1e-6 s after the last kept one is dropped.
std::vector<double> merge_split_cuts(std::vector<double> manual, std::span<const double> added,
                                     std::span<const JoinSegment> joined);

// Takes the pending cuts out of split mode into the lap settings, recomputes the laps and
// leaves split mode. Nothing changes without a pending cut.
void confirm_split_cuts(AppState& state);

}  // namespace vexo
