#pragma once
// The spectrogram view: one lane per curve, time across and frequency up, coloured by level below the strongest cell; a click moves the cursor.

#include <cstdint>
#include <span>

#include "data/dataset.h"
#include "plot_window/compared_trace.h"
#include "plot_window/plot_window.h"

namespace vexo {

void rainfall_plot(PlotWindow& window, const Dataset& session, double& cursor);

}  // namespace vexo
