/*
 * Turns the two corners of a drag into an x range and, on request, a fixed y scale, then posts
 * both to the window once the current range is saved for undo.
 */
#include "plot_view/time/box_zoom.h"

#include <algorithm>
#include <cmath>

#include "plot_model/common/view_history.h"
#include "plot_model/time/time_layout.h"

namespace vexo {

std::optional<BoxZoom> box_zoom_of(ImVec2 start, ImVec2 end, const fw::plot::Transform& transform,
                                   bool ctrl, const YLayout& layout, std::size_t area_count) {
  // Negated so that a NaN width is refused too; 100 to 108 pixels gives nothing, 100 to 109 a
  // zoom.
  if (!(std::abs(end.x - start.x) > 8.0f)) return std::nullopt;
  const fw::plot::Point p0 = transform.to_plot(start);
  const fw::plot::Point p1 = transform.to_plot(end);
  BoxZoom z;
  z.x = {std::min(p0.x, p1.x), std::max(p0.x, p1.x)};
  if (ctrl && std::abs(end.y - start.y) > 8.0f && is_shared_layout(layout) && area_count <= 1)
    z.y = YLayoutSharedFixed{std::min(p0.y, p1.y), std::max(p0.y, p1.y)};
  return z;
}

void apply_box_zoom(PlotWindow& window, const BoxZoom& zoom, XRange current) {
  record_view_step(window.zoom_undo, window.zoom_redo, current);
  window.pending_x_range = zoom.x;
  if (zoom.y) window.y_layout = *zoom.y;
}

}  // namespace vexo
