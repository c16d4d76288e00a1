#pragma once
// The gauges view: one needle dial per curve, in a grid, showing its value at the cursor.

#include "VexoFramework/palette.h"
#include "data/dataset.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

// Each frame, for a window of the gauges kind, with the space left as its area. Reads only;
// its right-click menu edits the curve list.
void gauge_plot(PlotWindow& window, const Dataset& session, double cursor,
                const fw::Palette& palette);

// The body of the view's right-click menu, drawn inside the open popup.
void gauge_plot_settings(PlotWindow& window, const Dataset& session);

}  // namespace vexo
