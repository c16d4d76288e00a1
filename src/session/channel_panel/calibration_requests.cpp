/*
 * Turns the calibration requests left in the plot windows into channel edits.
 */
#include "session/channel_panel/calibration_requests.h"

#include <utility>

namespace vexo {

ChannelChanges take_window_calibration_edits(std::vector<PlotWindow>& windows) {
  ChannelChanges out;
  for (PlotWindow& w : windows) {
    // Taking the request also clears it, so the next frame does not apply it again.
    auto request = std::exchange(w.pending_calibration, std::nullopt);
    if (!request) continue;
    ChannelEdit edit;
    edit.channel = request->channel;
    // A request without a calibration asks for its removal.
    if (request->cal) {
      edit.calibration = *request->cal;
    } else {
      edit.calibration = CalibrationRemoved{};
    }
    out.add(std::move(edit));
  }
  return out;
}

}  // namespace vexo
