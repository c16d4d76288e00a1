#include "session/channel_panel/channel_open.h"

#include "VexoFramework/palette.h"
#include "plot_model/common/fitted_range.h"
#include "session/menus/window_builders.h"

namespace vexo {

void open_channel_in_time_window(const LoadedSession& loaded, ViewState& view,
                                 std::size_t channel) {
  if (!loaded.session || channel >= loaded.session->channels.size()) return;
  // The curve's values come from what the plots draw (the joined laps when they are shown),
  // so its range fits the values the window will show.
  const Dataset& shown = *shown_dataset(loaded);
  const fw::Color c = fw::current_palette().series[0];
  PlotCurve curve = new_plot_curve(channel, CurveColor{c.r, c.g, c.b, c.a}, shown);
  // The range is the program's choice, fitted to the channel: it follows the window's
  // curves from then on (a channel dropped on it, another file opened) until the user sets
  // bounds. A flat channel gets room around its value.
  const ValueRange fitted = curves_data_range({&curve, 1});
  const YLayoutSharedFixed range{fitted.low, fitted.high, true};
  const std::uint64_t id = view.next_window_id;
  std::vector<PlotCurve> curves;
  curves.push_back(std::move(curve));
  view.windows.push_back(
      new_plot_window(id, numbered_window_title(loaded.session->channels[channel].name, id),
                      std::move(curves), range));
  ++view.next_window_id;
}

}  // namespace vexo
