/*
 * Shows an ellipsis through small_weak_text and leaves the cursor time unchanged.
 */
#include "plot_window/table_view.h"

#include "plot_window/weak_text.h"

namespace vexo {

void table_plot(PlotWindow&, const Dataset&, double&) { small_weak_text("…"); }

}  // namespace vexo
