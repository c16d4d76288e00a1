#pragma once
// The XYZ plot: the samples of two or three channels as points in a box the user turns and zooms; a
// click on a point moves the cursor there.

#include <cstdint>
#include <optional>
#include <span>

#include "data/dataset.h"
#include "plot_model/common/compared_trace.h"
#include "plot_model/common/frame_context.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

// The view reads the cursor from the context; a point clicked gives the time it moves to.
std::optional<double> xyz_plot(PlotWindow& window, const FrameContext& ctx, const Dataset& session);

}  // namespace vexo
