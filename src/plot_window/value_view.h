#pragma once
// The values view: one band per curve with its value at the cursor in big digits and, below, the values of the compared laps or files.

#include <cstdint>
#include <span>

#include "data/dataset.h"
#include "plot_window/compared_trace.h"
#include "plot_window/plot_window.h"

namespace vexo {

void value_plot(PlotWindow& window, const Dataset& session, double cursor, std::span<const ComparedEntryLabel> compared);

}  // namespace vexo
