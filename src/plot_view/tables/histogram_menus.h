#pragma once
// The right-click menu of a histogram window: the bin count, percent or seconds, stacked or
// overlaid, following the zoom, and one submenu per curve (colour, filter, linearization,
// removal). Every choice writes straight into the window, except the linearization request,
// which is handed back to the view.

#include <cstddef>
#include <optional>
#include <vector>

#include "data/dataset.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

// "bandes": the wanted bin count, dragged within the used bounds.
bool hist_bins_row(unsigned& bins);
// "%" / "secondes": the labels' unit.
bool hist_unit_row(bool& percent);
// "Empilés" / "Superposés": bands or one plot for every curve.
bool hist_overlay_row(bool& overlay);

// The menu's content, drawn inside the open popup. A curve removed here drops every cached
// histogram of the window (rebuilt at the next frame).
void histogram_settings_menu(PlotWindow& window, const Dataset& session,
                             std::optional<CalibrationRequest>& calibration_edit);

// The submenu of curve `index`: colour, filter, linearization (its edit goes to the slot), and
// "Supprimer", which records the removal in `removal` and closes the menu.
void histogram_curve_menu(std::vector<PlotCurve>& curves, std::size_t index, const Dataset& session,
                          std::optional<CalibrationRequest>& calibration_edit,
                          std::optional<std::size_t>& removal);

}  // namespace vexo
