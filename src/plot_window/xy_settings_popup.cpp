/*
 * Takes the calls for the XY context menu and plot settings, doing nothing.
 */
#include "plot_window/xy_settings_popup.h"

namespace vexo {

void xy_context_menu(PlotWindow&, bool, const Dataset&, double, double, std::optional<PlotBounds>) {}

void xy_plot_settings(PlotWindow&, const Dataset&, double, double, std::optional<PlotBounds>) {}

}  // namespace vexo
