#pragma once
// The lap report: one row per lap with its time, its sectors and each curve's minimum,
// maximum and mean over it; a click on a row zooms the time windows onto that lap.

#include <span>

#include "data/dataset.h"
#include "plot_model/common/compared_trace.h"
#include "plot_model/common/frame_context.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

void lap_report(PlotWindow& window, const FrameContext& ctx, const Dataset& session);

}  // namespace vexo
