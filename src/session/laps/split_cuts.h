#pragma once
// New manual lap cuts, from the split mode, the laps window or a plot window: stored, the
// laps recomputed, and a lap boundary that the minimum lap time took away said in the
// status line.

#include <span>
#include <vector>

#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"
#include "session/status/status_line.h"
#include "session/view/view_state.h"

namespace vexo {

// The manual cuts with `added` (session times) merged in: sorted, and a cut less than
// 1e-6 s after the last kept one dropped.
std::vector<double> merge_manual_cuts(std::vector<double> manual, std::span<const double> added);

// Makes `manual` the manual cuts and recomputes the laps. A cut less than the minimum lap
// time before a lap boundary removes that boundary (the minimum gap keeps the earlier of
// two cuts); the status line's note then names each boundary gone and the two laps it
// separated, with its warning mark.
void store_manual_cuts(LoadedSession& loaded, Comparison& compare, ViewState& view,
                       LapConfig& config, StatusLine& status, std::vector<double> manual);

// `added` (session times) appended to the manual cuts, sorted, and stored as above. Twice at
// one place stores the time twice; the laps' minimum gap drops the copy.
void add_manual_cuts(LoadedSession& loaded, Comparison& compare, ViewState& view, LapConfig& config,
                     StatusLine& status, std::span<const double> added);

// Takes the pending cuts out of split mode into the lap settings, each turned from the shown
// axis into session time (the joined laps, or the comparison's axis in compare mode),
// recomputes the laps and leaves split mode.
void apply_pending_cuts(LoadedSession& loaded, Comparison& compare, ViewState& view,
                        LapConfig& config, StatusLine& status);

}  // namespace vexo
