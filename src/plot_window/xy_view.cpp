/*
 * Takes the XY plot call and leaves its arguments untouched.
 */
#include "plot_window/xy_view.h"

namespace vexo {

void xy_plot(PlotWindow&, const Dataset&, double&) {}

}  // namespace vexo
