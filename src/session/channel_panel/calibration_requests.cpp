#include "session/channel_panel/calibration_requests.h"

#include "session/channel_panel/channel_edits.h"

namespace vexo {

void apply_window_calibration_edits(LoadedSession& loaded, const Comparison& compare,
                                    ViewState& view, FormulaRecompute& formulas,
                                    StatusLine& status) {
  std::vector<ChannelEdit> edits;
  for (PlotWindow& w : view.windows) {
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
  if (edits.empty() || !loaded.session) return;
  apply_channel_edits(loaded, compare, view, formulas, status, std::move(edits));
}

}  // namespace vexo
