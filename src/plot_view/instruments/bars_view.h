#pragma once
// The bars view: one bar per curve filled to its value at the cursor, with the period's lowest and
// highest values marked.

#include <cstdint>
#include <span>

#include "data/dataset.h"
#include "plot_model/common/compared_trace.h"
#include "plot_model/common/frame_context.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

void bars_plot(PlotWindow& window, const FrameContext& ctx, const Dataset& session, double cursor);

// The body of the view's settings menu.
void bars_plot_settings(PlotWindow& window, const Dataset& session);

}  // namespace vexo
