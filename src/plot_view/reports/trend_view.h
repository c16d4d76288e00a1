#pragma once
// The lap trend: one statistic of every curve per lap, plotted against the lap number,
// each curve on its own vertical scale; a click on a lap zooms the time windows onto it.

#include <span>

#include "data/dataset.h"
#include "plot_model/common/compared_trace.h"
#include "plot_model/common/frame_context.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

void trend_plot(PlotWindow& window, const FrameContext& ctx, const Dataset& session);

}  // namespace vexo
