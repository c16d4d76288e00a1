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
  std::optional<double> cursor;  // the time the window moved the cursor to
};

std::optional<ShownPlotWindow> show_floating_plot(AppState& state, const FrameContext& frame,
                                                  PlotWindow& window, const Dataset& shown,
                                                  const ScreenRect& area);
// The time the tile's view moved the cursor to, if it did.
std::optional<double> plot_tile_body(AppState& state, const FrameContext& frame, PlotWindow& window,
                                     const Dataset& shown);

}  // namespace vexo
