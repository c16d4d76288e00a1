#pragma once
// The XYZ plot's context menu: the three axes with their channel, filter and calibration, the
// Z axis added or removed, the projection, joining and period settings, the view reset.

#include "data/dataset.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

// A calibration edit chosen in any of them replaces the window's pending_calibration.
void xyz_plot_settings(PlotWindow& w, const Dataset& session);
void xyz_x_axis_menu(PlotWindow& w, const Dataset& session);
void xyz_y_axis_menu(PlotWindow& w, const Dataset& session);
void xyz_z_axis_menu(PlotWindow& w, const Dataset& session);

}  // namespace vexo
