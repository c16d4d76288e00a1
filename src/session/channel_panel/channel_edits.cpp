#include "session/channel_panel/channel_edits.h"

#include <set>

#include "session/computed_channels/formula_refresh.h"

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
  if (changed.empty()) return;
  // Every edit of the frame is in: the formulas that read the edited channels are computed
  // once for all of them.
  recompute_formulas_and_refresh(state.loaded, state.compare, state.view,
                                 state.jobs.formula_recompute, state.status,
                                 std::vector<std::size_t>(changed.begin(), changed.end()));
}

}  // namespace vexo
