#include "session/channel_panel/calibration_requests.h"

#include "session/channel_panel/channel_edits.h"

namespace vexo {

void apply_window_calibration_edits(AppState& state) {
  std::vector<ChannelEdit> edits;
  for (PlotWindow& w : state.view.windows) {
    auto request = std::exchange(w.pending_calibration, std::nullopt);
    if (!request) continue;
    ChannelEdit edit;
    edit.channel = request->channel;
    if (request->cal) {
      edit.calibration = *request->cal;
    } else {
      edit.calibration = CalibrationRemoved{};
    }
    edits.push_back(std::move(edit));
  }
  if (edits.empty() || !state.loaded.session) return;
  apply_channel_edits(state, std::move(edits));
}

}  // namespace vexo
