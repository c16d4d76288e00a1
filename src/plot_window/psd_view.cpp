/*
 * Shows an ellipsis through show_drop_hint; neither window nor session is read.
 */
#include "plot_window/psd_view.h"

#include "plot_window/view_region.h"

namespace vexo {

void psd_plot(PlotWindow& window, const Dataset& session) {
  show_drop_hint("…");
}

}  // namespace vexo
