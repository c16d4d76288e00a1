#pragma once
#include <vector>

#include "plot_model/common/plot_window.h"
#include "session/channels/channel_requests.h"

namespace vexo {

// Takes the calibration edits the plot windows asked for this frame, in window order.
ChannelChanges take_window_calibration_edits(std::vector<PlotWindow>& windows);

}  // namespace vexo
