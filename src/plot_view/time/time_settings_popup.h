#pragma once
// The settings popup of a time window, its one context menu: the cursor and zoom submenus,
// the min/max switches, the Y layout, the areas, the 3D switch, the lap cut at the cursor
// and one submenu per curve.

#include <optional>
#include <vector>

#include "data/dataset.h"
#include "plot_model/common/plot_window.h"
#include "plot_view/time/time_commands.h"

namespace vexo {

// Starting bounds of "Fixe": the smallest full_min and largest full_max of every curve,
// hidden ones included, NaN skipped; (0, 1) when they are not finite and ordered.
YLayoutSharedFixed fixed_layout_start(const std::vector<PlotCurve>& curves);

// "Ajouter une zone": the mean of the heights, at least 0.1.
void add_time_area(std::vector<float>& heights);
// "Supprimer la dernière zone": curves beyond the new last area move into it.
void remove_last_time_area(std::vector<float>& heights, std::vector<PlotCurve>& curves);

void time_areas_menu(std::vector<PlotCurve>& curves, std::vector<float>& heights);

// The popup's content for one frame; calibration edits go to `pending_calibration`.
void time_plot_settings(PlotWindow& window, const TimeCommandFrame& frame, const Dataset& data,
                        std::optional<CalibrationRequest>& pending_calibration);

}  // namespace vexo
