#pragma once
// The corner report: every corner of the reference lap with its speeds, braking and
// time, compared lap by lap in comparison mode; a click on a row zooms onto the corner.

#include <span>

#include "data/dataset.h"
#include "plot_window/compared_trace.h"
#include "plot_window/plot_window.h"

namespace vexo {

void corner_report(PlotWindow& window, const Dataset& session, double cursor_time,
                   std::span<const ComparedTrace> compared);

}  // namespace vexo
