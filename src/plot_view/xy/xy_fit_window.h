#pragma once
// "Best Fit — coefficients": the fitted polynomials of an X/Y window's curves, with a button
// that copies them to the clipboard.

#include <optional>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

// Shown while fit_window_open is set; its close button clears it.
void best_fit_window(PlotWindow& window, const Dataset& session);

// The body; a click on "Copier" fills `copy` with the text for the clipboard.
void best_fit_window_body(const std::vector<PlotCurve>& curves, const Dataset& session,
                          std::optional<std::string>& copy);

}  // namespace vexo
