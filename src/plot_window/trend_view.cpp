/*
 * Shows an ellipsis through small_weak_text, independent of window and data set.
 */
#include "plot_window/trend_view.h"

#include "plot_window/weak_text.h"

namespace vexo {

void trend_plot(PlotWindow&, const Dataset&) { small_weak_text("…"); }

}  // namespace vexo
