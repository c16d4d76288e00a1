#pragma once
// The settings popup of an X/Y window: the X channel and its look, the Y curves, the display
// mode, the markers, the Y layout, the zoom history and the coefficients window. Every choice
// writes straight into the window; a curve removal and a linearization request wait until the
// Y channels submenu is drawn.

#include <optional>

#include "data/dataset.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

// Opens the popup when `open` (a right click on the view's interaction region) and draws it
// while it is open. The id is salted with the window's, so that every mode of a window opens
// the same popup. `bounds` are the Graph mode's plot bounds; the other modes pass none.
void xy_context_menu(PlotWindow& window, bool open, const Dataset& session, double x_lower,
                     double x_upper, std::optional<PlotBounds> bounds);

// The popup's content, drawn inside an open popup.
void xy_plot_settings(PlotWindow& window, const Dataset& session, double x_lower, double x_upper,
                      std::optional<PlotBounds> bounds);

}  // namespace vexo
