/*
 * The functions draw nothing and leave window and data set unchanged.
 */
#include "plot_window/report_menus.h"

namespace vexo {

void curve_list_section(PlotWindow&, const Dataset&) {}
void lap_report_settings(PlotWindow&, const Dataset&) {}
void trend_settings(PlotWindow&, const Dataset&) {}

}  // namespace vexo
