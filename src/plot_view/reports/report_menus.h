#pragma once
// The settings popups of the lap report and the lap trend, and the channel list section
// that ends every popup of a plain list of channels.

#include "data/dataset.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

// "Canaux": one row per curve with a button that removes it, or a hint when there is none.
// A removal happens after all rows are drawn and drops the caches indexed by curve.
void curve_list_section(PlotWindow& window, const Dataset& session);
// The popups' bodies, drawn inside an open popup.
void lap_report_settings(PlotWindow& window, const Dataset& session);
void trend_settings(PlotWindow& window, const Dataset& session);

// Open the window's popup when `open` (a right click on the view) and draw it while it is
// open. The popup id is salted with the window's, so that the windows keep theirs apart;
// call them outside any child region of the view, so that the id does not depend on it.
void lap_report_context_menu(PlotWindow& window, bool open, const Dataset& session);
void trend_context_menu(PlotWindow& window, bool open, const Dataset& session);

}  // namespace vexo
