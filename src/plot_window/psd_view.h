#pragma once
// The PSD view: the Welch power spectral density of each curve over the whole series or the time windows' zoomed period, in dB or linear units.

#include <cstdint>
#include <span>

#include "data/dataset.h"
#include "plot_window/compared_trace.h"
#include "plot_window/plot_window.h"

namespace vexo {

void psd_plot(PlotWindow& window, const Dataset& session);

}  // namespace vexo
