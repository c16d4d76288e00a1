/*
 * Shows a drop hint; window, session and cursor stay unread.
 */
#include "plot_window/gauge_view.h"

#include "plot_window/view_region.h"

namespace vexo {

void gauge_plot(PlotWindow& window, const Dataset& session, double cursor) {
  show_drop_hint("…");
}

}  // namespace vexo
