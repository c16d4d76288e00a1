/*
 * Shows a small weak ellipsis and uses none of its arguments.
 */
#include "plot_window/delta_report_view.h"

#include "plot_window/weak_text.h"

namespace vexo {

void delta_report(PlotWindow&, const Dataset&, double, std::span<const ComparedTrace>) {
  small_weak_text("…");
}

}  // namespace vexo
