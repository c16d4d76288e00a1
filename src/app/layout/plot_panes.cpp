#include "app/layout/plot_panes.h"

#include "plot_window/common/plot_host.h"

namespace vexo {

std::optional<ShownPlotWindow> show_floating_plot(AppState& state, const FrameContext& frame,
                                                  PlotWindow& window, const Dataset& shown,
                                                  const ScreenRect& area) {
  const CentralRect central{area.left, area.top, area.width, area.height};
  if (auto r = show_plot_window(window, frame, shown, central, &state.view.decimation_share,
                                &state.view.frame_copies)) {
    return ShownPlotWindow{OuterRect{r->left, r->top, r->right, r->bottom}, r->dragged, r->cursor};
  }
  return std::nullopt;
}

std::optional<double> plot_tile_body(AppState& state, const FrameContext& frame, PlotWindow& window,
                                     const Dataset& shown) {
  return plot_pane_ui(window, frame, shown, &state.view.decimation_share, &state.view.frame_copies);
}

}  // namespace vexo
