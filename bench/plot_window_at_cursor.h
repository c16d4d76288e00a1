#pragma once
// A plot window drawn as the central area draws it, in the frame the host gives a floating
// plot window: over the scene's context with the cursor at the scene's, which then takes the
// time the window moved it to.

#include "plot_view/common/floating_window.h"
#include "plot_view/common/plot_host.h"

namespace vexo::bench {

inline void show_plot_window_at(PlotWindow& w, FrameContext& ctx, const Dataset& data,
                                double& cursor, const CentralRect& central,
                                DecimationShare* share = nullptr) {
  if (!w.open) return;
  ctx.cursor_s = cursor;
  const ImRect area(central.left, central.top, central.left + central.width,
                    central.top + central.height);
  std::optional<double> moved;
  framed_window(plot_window_name(w), kPlotWindowFrame, area, {&w.placement, &w.maximize_request},
                [&] { moved = plot_window_contents(w, ctx, data, share); });
  if (moved) cursor = *moved;
}

}  // namespace vexo::bench
