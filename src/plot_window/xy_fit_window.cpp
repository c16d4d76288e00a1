/*
 * Neither function draws anything, and the optional string stays as it was.
 */
#include "plot_window/xy_fit_window.h"

namespace vexo {

void best_fit_window(PlotWindow&, const Dataset&) {}

void best_fit_window_body(const std::vector<PlotCurve>&, const Dataset&,
                          std::optional<std::string>&) {}

}  // namespace vexo
