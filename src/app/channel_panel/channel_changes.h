#pragma once
// The steps of the frame that change the session's channel table and keep every plot window
// consistent with it: the calibration edits the plot windows asked for, the function
// reference, and the virtual-channels window with the repair of the curves after it.

#include <span>
#include <vector>

#include "analysis/series_range.h"
#include "session/shell/app_state.h"

namespace vexo {

// Runs the steps in that order, after the windows of the central area were drawn.
void apply_channel_changes(AppState& state);

// The finite range of each curve's displayed values (X curves aside), in curve order; an
// empty range for a curve with no channel or no finite value.
std::vector<ValueRange> displayed_ranges(const PlotWindow& window, const Dataset& ds);

// Fits the fixed vertical scales of a window to its curves' ranges (one per curve, in
// order): a shared fixed scale spans every curve (0..1 when that is empty or not finite),
// and each curve's own fixed scale its own range; a flat curve at v gets
// v ± max(5 % of |v|, 0.5).
void apply_automatic_ranges(PlotWindow& window, std::span<const ValueRange> curve_ranges);

// Whether one of the window's curves or X curves shows a channel that carries a formula.
bool shows_formula_channel(const PlotWindow& window, const Dataset& ds);

}  // namespace vexo
