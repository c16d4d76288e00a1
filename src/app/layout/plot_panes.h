#pragma once
// The plot windows as the central area shows them: the floating window, or the body of a
// tile. Kept apart so the central area reads as layout only.

#include <optional>

#include "plot_model/common/frame_context.h"
#include "session/layout/floating_layout.h"
#include "session/shell/app_state.h"

namespace vexo {

struct ShownPlotWindow {
  OuterRect rect;
  bool dragging = false;
};

// `cursor_time` is the session's cursor, which the window may move; `share` and `copies` the
// view's records that the frame's windows share.
std::optional<ShownPlotWindow> show_floating_plot(PlotWindow& window, const FrameContext& frame,
                                                  const Dataset& shown, double& cursor_time,
                                                  const ScreenRect& area, DecimationShare& share,
                                                  CopyBudget& copies);
void plot_tile_body(PlotWindow& window, const FrameContext& frame, const Dataset& shown,
                    double& cursor_time, DecimationShare& share, CopyBudget& copies);

}  // namespace vexo
