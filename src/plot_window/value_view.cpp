/*
 * Shows an ellipsis through show_drop_hint; the cursor and compared entries are not read.
 */
#include "plot_window/value_view.h"

#include "plot_window/view_region.h"

namespace vexo {

void value_plot(PlotWindow& window, const Dataset& session, double cursor, std::span<const ComparedEntryLabel> compared) {
  show_drop_hint("…");
}

}  // namespace vexo
