/*
 * The working degree is the requested one, both text functions return empty strings, and
 * update_xy_fits changes nothing.
 */
#include "plot_window/xy_fit.h"

namespace vexo {

unsigned xy_fit_working_degree(unsigned requested) { return requested; }
void update_xy_fits(PlotWindow&, const Dataset&) {}
std::string format_polynomial(std::span<const double>) { return {}; }
std::string best_fit_copy_text(const std::vector<PlotCurve>&, const Dataset&) { return {}; }

}  // namespace vexo
