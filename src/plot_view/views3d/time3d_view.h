#pragma once
// The 3D time view of a Time window: one vertical plane per visible curve, stacked in depth,
// the front one labelled; a click on the front curve moves the cursor.
//
// Frame flow: drag, wheel and PgUp/PgDn over the view; the scene (period, cursor, planes,
// legend) from the model; the planes painted back to front; the legend; a click on the front
// curve; the information line; the right-click menu.

#include <optional>

#include "data/dataset.h"
#include "plot_model/common/frame_context.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

// The view reads the cursor from the context; a click on the front curve gives the time it
// moves to.
std::optional<double> time_plot_3d(PlotWindow& window, const FrameContext& ctx,
                                   const Dataset& session);
// The view's right-click menu: the 3D switch, the front curve and the view reset.
void time_plot_3d_settings(PlotWindow& window, const Dataset& session);

}  // namespace vexo
