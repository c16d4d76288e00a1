/*
 * Draws nothing and leaves the window unchanged.
 */
#include "plot_window/xy_density_view.h"

namespace vexo {

void xy_density_view(PlotWindow&, const Dataset&, double) {}

}  // namespace vexo
