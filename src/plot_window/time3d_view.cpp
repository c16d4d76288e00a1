/*
 * Shows an ellipsis through show_drop_hint and leaves the cursor unchanged.
 */
#include "plot_window/time3d_view.h"

#include "plot_window/view_region.h"

namespace vexo {

void time_plot_3d(PlotWindow& window, const Dataset& session, double& cursor) {
  show_drop_hint("…");
}

}  // namespace vexo
