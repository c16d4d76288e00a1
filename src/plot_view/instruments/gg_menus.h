#pragma once
// The G-G diagram's settings menu: following the time windows' zoom, the scale, swapping the
// two channels, and the window's curves.

#include <cstdint>

#include "data/dataset.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

// The menu's body; `scale` is the scale this frame drew with.
void gg_plot_settings(PlotWindow& window, double scale, const Dataset& session);

// The scale input (showing the automatic scale while none is set) and, once one is set, the
// "auto" button that clears it.
void gg_scale_row(std::uint64_t window_id, double& gg_max, double scale);

}  // namespace vexo
