#pragma once
// Plot windows and views drawn as the central area draws them: over a context whose cursor is
// the test's, which then takes the time the window or view moved it to.

#include <optional>

#include "plot_model/common/frame_context.h"
#include "plot_view/common/plot_host.h"

namespace vexo::testing {

inline FrameContext at_cursor(FrameContext ctx, double cursor) {
  ctx.cursor_s = cursor;
  return ctx;
}

inline void take_moved(double& cursor, const std::optional<double>& moved) {
  if (moved) cursor = *moved;
}

inline std::optional<ShownWindow> show_plot_window_at(PlotWindow& w, const FrameContext& ctx,
                                                      const Dataset& shown, double& cursor,
                                                      const CentralRect& central,
                                                      DecimationShare* share = nullptr,
                                                      CopyBudget* copies = nullptr) {
  auto r = show_plot_window(w, at_cursor(ctx, cursor), shown, central, share, copies);
  if (r) take_moved(cursor, r->cursor);
  return r;
}

inline void plot_pane_ui_at(PlotWindow& w, const FrameContext& ctx, const Dataset& shown,
                            double& cursor) {
  take_moved(cursor, plot_pane_ui(w, at_cursor(ctx, cursor), shown));
}

}  // namespace vexo::testing
