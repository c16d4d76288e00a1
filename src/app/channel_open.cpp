#include "app/channel_open.h"

#include "VexoFramework/palette.h"
#include "app/window_builders.h"

namespace vexo {

void open_channel_in_time_window(AppState& state, std::size_t channel) {
  if (!state.loaded.session || channel >= state.loaded.session->channels.size()) return;
  // The curve's values come from what the plots draw (the joined laps when they are shown),
  // so its range fits the values the window will show.
  const Dataset& shown = *shown_dataset(state.loaded);
  const fw::Color c = fw::current_palette().series[0];
  PlotCurve curve = new_plot_curve(channel, CurveColor{c.r, c.g, c.b, c.a}, shown);
  const YLayoutSharedFixed range{curve.full_min, curve.full_max};
  const std::uint64_t id = state.view.next_window_id;
  std::vector<PlotCurve> curves;
  curves.push_back(std::move(curve));
  state.view.windows.push_back(
      new_plot_window(id, numbered_window_title(state.loaded.session->channels[channel].name, id),
                      std::move(curves), range));
  ++state.view.next_window_id;
}

}  // namespace vexo
