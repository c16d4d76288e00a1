#pragma once
// The delta report: the reference lap cut into segments, its time through each and the
// other laps' losses and gains; a click on a segment zooms the time windows onto it.

#include <span>

#include "data/dataset.h"
#include "plot_model/common/compared_trace.h"
#include "plot_model/common/frame_context.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

void delta_report(PlotWindow& window, const FrameContext& ctx, const Dataset& session,
                  double cursor_time);

}  // namespace vexo
