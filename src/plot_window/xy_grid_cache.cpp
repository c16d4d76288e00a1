/*
 * The grid is returned by reference into the window's own view caches.
 */
#include "plot_window/xy_grid_cache.h"

namespace vexo {

XyGridSize xy_grid_size(XyMode) { return {}; }
const XyGrid& xy_density_grid(PlotWindow& window, const Dataset&) {
  return window.view_caches.xy_grid.grid;
}

}  // namespace vexo
