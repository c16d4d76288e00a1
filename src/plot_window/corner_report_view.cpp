/*
 * Draws a single small, muted ellipsis, whatever the arguments.
 */
#include "plot_window/corner_report_view.h"

#include "plot_window/weak_text.h"

namespace vexo {

void corner_report(PlotWindow&, const Dataset&, double, std::span<const ComparedTrace>) {
  small_weak_text("…");
}

}  // namespace vexo
