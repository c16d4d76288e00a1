#pragma once
// Plot windows and views drawn as the central area draws them, in the frame the host gives a
// floating plot window: over a context whose cursor is the test's, which then takes the time
// the window or view moved it to.

#include <optional>

#include "plot_model/common/frame_context.h"
#include "plot_view/common/floating_window.h"
#include "plot_view/common/plot_host.h"

namespace vexo {

// A floating plot window as the host showed it: its outer rectangle, whether it is dragged,
// and the time its view moved the cursor to.
struct ShownWindow {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
  bool dragged = false;
  std::optional<double> cursor;
};

}  // namespace vexo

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
  if (!w.open) return std::nullopt;
  const ImRect area(central.left, central.top, central.left + central.width,
                    central.top + central.height);
  ShownWindow out;
  const FramedWindow framed = framed_window(
      plot_window_name(w), kPlotWindowFrame, area, {&w.placement, &w.maximize_request},
      [&] { out.cursor = plot_window_contents(w, at_cursor(ctx, cursor), shown, share, copies); });
  out.left = framed.outer.Min.x;
  out.top = framed.outer.Min.y;
  out.right = framed.outer.Max.x;
  out.bottom = framed.outer.Max.y;
  out.dragged = framed.dragged;
  take_moved(cursor, out.cursor);
  return out;
}

inline void plot_pane_ui_at(PlotWindow& w, const FrameContext& ctx, const Dataset& shown,
                            double& cursor) {
  take_moved(cursor, plot_pane_ui(w, at_cursor(ctx, cursor), shown));
}

}  // namespace vexo::testing
