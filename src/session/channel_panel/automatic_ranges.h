#pragma once
// The vertical scales fitted to the curves after the formula channels changed: a fixed
// scale set by hand would otherwise keep showing the range of the values before the edit.

#include <span>
#include <vector>

#include "analysis/series_range.h"
#include "data/dataset.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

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
