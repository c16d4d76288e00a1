/*
 * Shows a drop hint without reading window, session or cursor.
 */
#include "plot_window/gg_view.h"

#include "plot_window/view_region.h"

namespace vexo {

void gg_plot(PlotWindow& window, const Dataset& session, double cursor) {
  show_drop_hint("…");
}

}  // namespace vexo
