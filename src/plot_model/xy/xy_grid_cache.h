#pragma once
// The density and percentage grids of an X/Y window, counted again only when what they are
// counted from changes, never every frame.

#include "analysis/xy_grid.h"
#include "data/dataset.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

// Grid size of the Smooth (48 × 36) and Percent (12 × 9) modes; Graph has none (0 × 0).
struct XyGridSize {
  unsigned columns = 48;
  unsigned rows = 36;
};
XyGridSize xy_grid_size(XyMode mode);

// The grid of the X curve against the first Y curve (hidden or not) over their value ranges,
// from the window's cache when its key still holds. Meant for a window with an X curve and a
// Y curve (after xy_prepare_curves); without them the grid has the mode's cells, all empty.
const XyGrid& xy_density_grid(PlotWindow& window, const Dataset& session);

}  // namespace vexo
