#pragma once
// The session summary: best and theoretical laps, the spread and drift of the laps kept,
// the best sectors and the speeds, under a keep threshold edited at the top.

#include <span>

#include "data/dataset.h"
#include "plot_model/common/compared_trace.h"
#include "plot_model/common/frame_context.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

void session_stats(PlotWindow& window, const FrameContext& ctx, const Dataset& session);

}  // namespace vexo
