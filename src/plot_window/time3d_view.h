#pragma once
// The 3D time view of a Time window: one vertical plane per visible curve, stacked in depth, the front one labelled; a click on the front curve moves the cursor.

#include <cstdint>
#include <span>

#include "data/dataset.h"
#include "plot_window/compared_trace.h"
#include "plot_window/plot_window.h"

namespace vexo {

void time_plot_3d(PlotWindow& window, const Dataset& session, double& cursor);

}  // namespace vexo
