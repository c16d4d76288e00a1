/*
 * Builds windows and curves from their defaults plus the caller's values; a curve also gets its
 * displayed values filled in.
 */
#include "plot_model/common/plot_window.h"

#include <utility>

#include "plot_model/common/curve_display.h"

namespace vexo {

PlotWindow new_plot_window(std::uint64_t id, std::string title, std::vector<PlotCurve> curves,
                           YLayout y_layout) {
  PlotWindow w;
  w.id = id;
  w.title = std::move(title);
  w.curves = std::move(curves);
  w.y_layout = y_layout;
  return w;
}

PlotCurve new_plot_curve(std::size_t channel, CurveColor color, const Dataset& session) {
  PlotCurve c;
  c.channel = channel;
  c.color = color;
  // Must follow the channel assignment, since the displayed values come from that channel.
  refresh_curve_cache(c, session);
  return c;
}

}  // namespace vexo
