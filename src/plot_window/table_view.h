#pragma once
// The numeric table: the curves sampled on a regular time grid, one row per instant, the
// row nearest the cursor highlighted and kept in view; a click on a row moves the cursor.

#include <span>

#include "data/dataset.h"
#include "plot_window/compared_trace.h"
#include "plot_window/plot_window.h"

namespace vexo {

void table_plot(PlotWindow& window, const Dataset& session, double& cursor_time);

}  // namespace vexo
