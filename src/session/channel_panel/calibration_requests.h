#pragma once
#include <vector>

#include "plot_model/common/plot_window.h"
#include "session/channel_panel/channel_changes.h"

namespace vexo {

// Takes the calibration edits the plot windows asked for this frame, in window order.
ChannelChanges take_window_calibration_edits(std::vector<PlotWindow>& windows);

}  // namespace vexo
