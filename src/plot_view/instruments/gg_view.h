#pragma once
// The G-G diagram: the cloud of two acceleration channels, the rings of its scale, the tail before
// the cursor and the point at it.

#include <cstdint>
#include <span>

#include "data/dataset.h"
#include "plot_model/common/compared_trace.h"
#include "plot_model/common/frame_context.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

void gg_plot(PlotWindow& window, const FrameContext& ctx, const Dataset& session, double cursor);

}  // namespace vexo
