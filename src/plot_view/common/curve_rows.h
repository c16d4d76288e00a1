#pragma once
// Rows of the curve menus: the colour of a curve and its band edges in the Manual layout.

#include <utility>

#include "plot_model/common/plot_curve.h"

namespace vexo {

// The band edges from the two shown percentages: top clamped to [0, 0.98], then bottom to
// [top + 0.02, 1]; a value that is not finite keeps the edge as it was.
std::pair<float, float> band_edges_from_percent(double top_percent, double bottom_percent,
                                                float old_top, float old_bottom);

// "Couleur" and a colour button with transparency on the curve's colour.
bool curve_color_row(PlotCurve& curve);
// "haut/bas %" and two drag values on man_top and man_bottom.
bool curve_band_row(PlotCurve& curve);
// "Best Fit" and the degree (1 to 6): sets or clears best_fit and drops the cached fit.
bool curve_best_fit_row(PlotCurve& curve);
// "Diamètre": the marker diameter in pixels (1 to 40) on the radius.
bool marker_diameter_row(float& point_radius);

}  // namespace vexo
