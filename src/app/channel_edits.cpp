#include "app/channel_edits.h"

#include <set>

#include "plot_window/curve_display.h"

namespace vexo {

namespace {

void apply_to(Channel& ch, const ChannelEdit& edit) {
  if (std::holds_alternative<CalibrationRemoved>(edit.calibration)) {
    ch.cal.reset();
  } else if (const auto* cal = std::get_if<ChannelCal>(&edit.calibration)) {
    ch.cal = *cal;
  }
  if (edit.filter) ch.filter = *edit.filter;
}

void refresh_changed(std::vector<PlotWindow>& windows, const std::set<std::size_t>& changed,
                     const Dataset& shown) {
  for (PlotWindow& w : windows) {
    for (PlotCurve& c : w.curves) {
      if (changed.contains(c.channel)) refresh_curve_cache(c, shown);
    }
    for (PlotCurve& c : w.xy_x_curves) {
      if (changed.contains(c.channel)) refresh_curve_cache(c, shown);
    }
  }
}

}  // namespace

void apply_channel_edits(AppState& state, std::vector<ChannelEdit> edits) {
  if (edits.empty() || !state.loaded.session) return;
  std::set<std::size_t> changed;
  std::vector<Channel>& channels = state.loaded.session->channels;
  for (const ChannelEdit& edit : edits) {
    if (edit.channel >= channels.size()) continue;
    apply_to(channels[edit.channel], edit);
    // The joined-laps view is a copy of the session's table taken when it was built; the
    // plots draw it while it exists, so it must carry the edit too or the refreshed curves
    // would show the old calibration and filter.
    if (state.loaded.lap_view && edit.channel < state.loaded.lap_view->channels.size() &&
        state.loaded.lap_view->channels[edit.channel].name == channels[edit.channel].name) {
      apply_to(state.loaded.lap_view->channels[edit.channel], edit);
    }
    changed.insert(edit.channel);
  }
  // Formula channels are evaluated again by the computed-channels feature once it exists;
  // until then no channel carries a formula whose values this frame could change.
  if (changed.empty()) return;
  const Dataset& shown = *shown_dataset(state.loaded);
  refresh_changed(state.view.windows, changed, shown);
  for (PanelTab& tab : state.view.tabs) refresh_changed(tab.windows, changed, shown);
}

}  // namespace vexo
