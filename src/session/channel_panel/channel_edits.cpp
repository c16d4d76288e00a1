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

void apply_channel_edits(LoadedSession& loaded, const Comparison& compare, ViewState& view,
                         FormulaRecompute& formulas, StatusLine& status,
                         std::vector<ChannelEdit> edits) {
  if (edits.empty() || !loaded.session) return;
  std::set<std::size_t> changed;
  std::vector<Channel>& channels = loaded.session->channels;
  for (const ChannelEdit& edit : edits) {
    if (edit.channel >= channels.size()) continue;
    apply_to(channels[edit.channel], edit);
    // The joined-laps view is a copy of the session's table taken when it was built; the
    // plots draw it while it exists, so it must carry the edit too or the refreshed curves
    // would show the old calibration and filter.
    if (loaded.lap_view && edit.channel < loaded.lap_view->channels.size() &&
        loaded.lap_view->channels[edit.channel].name == channels[edit.channel].name) {
      apply_to(loaded.lap_view->channels[edit.channel], edit);
    }
    changed.insert(edit.channel);
  }
  if (changed.empty()) return;
  // Every edit of the frame is in: the formulas that read the edited channels are computed
  // once for all of them.
  recompute_formulas_and_refresh(loaded, compare, view, formulas, status,
                                 std::vector<std::size_t>(changed.begin(), changed.end()));
}

}  // namespace vexo
