#pragma once
// The settings popups of the lap report and the lap trend, and the channel list section
// that ends every popup of a plain list of channels.

#include "data/dataset.h"
#include "plot_window/plot_window.h"

namespace vexo {

// "Canaux": one row per curve with a button that removes it, or a hint when there is none.
void curve_list_section(PlotWindow& window, const Dataset& session);
void lap_report_settings(PlotWindow& window, const Dataset& session);
void trend_settings(PlotWindow& window, const Dataset& session);

}  // namespace vexo
