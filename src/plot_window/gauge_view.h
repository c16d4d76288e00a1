#pragma once
// The gauges view: one needle dial per curve, in a grid, showing its value at the cursor.

#include <cstdint>
#include <span>

#include "data/dataset.h"
#include "plot_window/compared_trace.h"
#include "plot_window/plot_window.h"

namespace vexo {

void gauge_plot(PlotWindow& window, const Dataset& session, double cursor);

}  // namespace vexo
