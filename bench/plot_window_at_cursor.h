#pragma once
// A plot window drawn as the central area draws it: over the scene's context with the cursor
// at the scene's, which then takes the time the window moved it to.

#include "plot_view/common/plot_host.h"

namespace vexo::bench {

inline void show_plot_window_at(PlotWindow& w, FrameContext& ctx, const Dataset& data,
                                double& cursor, const CentralRect& central,
                                DecimationShare* share = nullptr) {
  ctx.cursor_s = cursor;
  const auto shown = show_plot_window(w, ctx, data, central, share);
  if (shown && shown->cursor) cursor = *shown->cursor;
}

}  // namespace vexo::bench
