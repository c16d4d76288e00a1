/*
 * Shows an ellipsis through small_weak_text, independent of window and data set.
 */
#include "plot_window/session_stats_view.h"

#include "plot_window/weak_text.h"

namespace vexo {

void session_stats(PlotWindow&, const Dataset&) { small_weak_text("…"); }

}  // namespace vexo
