#pragma once
// The plot windows as the central area shows them: the floating window, or the body of a
// tile. Kept apart so the central area reads as layout only.

#include <optional>

#include "plot_model/common/frame_context.h"
#include "session/layout/floating_layout.h"
#include "session/layout/view_state.h"

namespace vexo {

struct ShownPlotWindow {
  OuterRect rect;
  bool dragging = false;
  std::optional<double> cursor;  // the time the window moved the cursor to
};

// `share` and `copies` are the view's records that the frame's windows share; the window
// reports the time it moved the cursor to, if it did.
std::optional<ShownPlotWindow> show_floating_plot(PlotWindow& window, const FrameContext& frame,
                                                  const Dataset& shown, const ScreenRect& area,
                                                  DecimationShare& share, CopyBudget& copies);
// The time the tile's view moved the cursor to, if it did.
std::optional<double> show_plot_tile(PlotWindow& window, const FrameContext& frame,
                                     const Dataset& shown, DecimationShare& share,
                                     CopyBudget& copies);

}  // namespace vexo
