#pragma once
// The Smooth and Percent modes of the X/Y view: the pairs of the X curve and the first Y curve
// counted into a grid over their value ranges, drawn as a heat map or as shares per cell.

#include "data/dataset.h"
#include "plot_window/plot_window.h"

namespace vexo {

// After the view's bookkeeping (an X curve and a Y curve exist): plot, cells, cursor ring
// and share, settings popup, coefficients window.
void xy_density_view(PlotWindow& window, const Dataset& session, double cursor_time);

}  // namespace vexo
