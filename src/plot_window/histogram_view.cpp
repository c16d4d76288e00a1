/*
 * Shows an ellipsis through small_weak_text, whatever the window, data set and number passed.
 */
#include "plot_window/histogram_view.h"

#include "plot_window/weak_text.h"

namespace vexo {

void histogram_plot(PlotWindow&, const Dataset&, double) { small_weak_text("…"); }
void drop_channels_hint() {}

}  // namespace vexo
