#pragma once
// The corner report: every corner of the reference lap with its speeds, braking and
// time, compared lap by lap in comparison mode; a click on a row zooms onto the corner.

#include <span>

#include "data/dataset.h"
#include "plot_model/common/compared_trace.h"
#include "plot_model/common/frame_context.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

void corner_report(PlotWindow& window, const FrameContext& ctx, const Dataset& session,
                   double cursor_time);

}  // namespace vexo
