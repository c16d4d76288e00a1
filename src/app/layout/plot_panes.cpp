/*
 * Passes plot windows on to the plot host, converting the central area's rectangle on the way in
 * and the window's result on the way out.
 */
#include "app/layout/plot_panes.h"

#include "plot_view/common/plot_host.h"

namespace vexo {

std::optional<ShownPlotWindow> show_floating_plot(PlotWindow& window, const FrameContext& frame,
                                                  const Dataset& shown, const ScreenRect& area,
                                                  DecimationShare& share, CopyBudget& copies) {
  const CentralRect central{area.left, area.top, area.width, area.height};
  if (auto r = show_plot_window(window, frame, shown, central, &share, &copies)) {
    // The area goes in as a corner with a width and height, but the result comes back as four
    // edges.
    return ShownPlotWindow{OuterRect{r->left, r->top, r->right, r->bottom}, r->dragged, r->cursor};
  }
  return std::nullopt;
}

std::optional<double> show_plot_tile(PlotWindow& window, const FrameContext& frame,
                                     const Dataset& shown, DecimationShare& share,
                                     CopyBudget& copies) {
  // A tile has no frame of its own to report, so only the cursor time comes back.
  return plot_pane_ui(window, frame, shown, &share, &copies);
}

}  // namespace vexo
