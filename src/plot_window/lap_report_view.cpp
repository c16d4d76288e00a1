#include "plot_window/lap_report_view.h"

#include "plot_window/weak_text.h"

namespace vexo {

void lap_report(PlotWindow&, const Dataset&) { small_weak_text("…"); }

}  // namespace vexo
