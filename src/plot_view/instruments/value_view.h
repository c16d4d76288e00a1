#pragma once
// The values view: one band per curve with its value at the cursor in big digits and, below,
// the datum difference and the values of the compared laps or files.

#include <span>

#include "data/dataset.h"
#include "plot_model/common/compared_trace.h"
#include "plot_model/common/frame_context.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

// Each frame, for a window of the values kind, with the space left as its area and the
// compared selections of the frame (empty when nothing is compared). Reads only; its
// right-click menu edits the curve list.
void value_plot(PlotWindow& window, const FrameContext& ctx, const Dataset& session, double cursor);

// The body of the view's right-click menu, drawn inside the open popup.
void value_plot_settings(PlotWindow& window, const Dataset& session);

}  // namespace vexo
