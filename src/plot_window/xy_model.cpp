/*
 * Answers each XY query with an empty result: no samples, no cursor index, zero steps and
 * decimals. The two apply functions leave the plot as it is.
 */
#include "plot_window/xy_model.h"

namespace vexo {

bool xy_prepare_curves(PlotWindow&) { return false; }
std::span<const double> xy_samples(const PlotCurve&, const Dataset&) { return {}; }
std::span<const double> xy_time_base(const PlotCurve&, const Dataset&) { return {}; }
std::optional<std::size_t> xy_cursor_index(std::span<const double>, double) { return {}; }
// Clears the caller's vector, so a reused one carries no entries over from its last use.
void xy_bands(const PlotWindow&, std::vector<XyBand>& out) { out.clear(); }
void xy_shown_curves(const PlotWindow&, std::vector<std::size_t>& out) { out.clear(); }
double xy_nice_step(double) { return 0.0; }
int xy_tick_decimals(double) { return 0; }
void xy_axis_ticks(double, double, double, std::vector<double>& out) { out.clear(); }
void apply_xy_key(PlotWindow&, XyKey, const PlotBounds&, XRange) {}
void apply_xy_box(PlotWindow&, PlotBounds, const PlotBounds&) {}

}  // namespace vexo
