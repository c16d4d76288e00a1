#pragma once
// The least-squares fits of the Y curves of an X/Y window: kept up to date once per frame,
// and their texts for the coefficients window, the readout and the clipboard.

#include <span>
#include <string>

#include "data/dataset.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

// Degree 0 asks for a straight line; degrees above 6 are fitted at 6.
unsigned xy_fit_working_degree(unsigned requested);

// For every Y curve: no best fit clears the coefficients; a requested degree without
// coefficients, with coefficients of another degree, or fitted against another X curve than
// the window's first one, refits on every s-th pair (s = max(1, floor(m / 20000))). A fit
// that cannot be made leaves no coefficients and is tried again at the next call.
void update_xy_fits(PlotWindow& window, const Dataset& session);

// "y = " and the terms from the highest power down, zero coefficients left out, each as
// +1.234568e3·x^2 through localize_numbers; "y = 0" without a term. A coefficient that is
// not finite is written +nan, +inf or -inf.
std::string format_polynomial(std::span<const double> coeffs);

// One line per Y curve with coefficients: label, tab, degree, tab, polynomial, line feed.
std::string best_fit_copy_text(const std::vector<PlotCurve>& curves, const Dataset& session);

}  // namespace vexo
