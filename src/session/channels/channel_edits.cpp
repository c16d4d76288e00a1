/*
 * Lays one edit on a channel; CalibrationUnchanged matches neither branch and an empty filter is
 * skipped, so both keep their values.
 */
#include "session/channels/channel_edits.h"

namespace vexo {

void apply_channel_edit(Channel& ch, const ChannelEdit& edit) {
  if (std::holds_alternative<CalibrationRemoved>(edit.calibration)) {
    ch.cal.reset();
  } else if (const auto* cal = std::get_if<ChannelCal>(&edit.calibration)) {
    ch.cal = *cal;
  }
  if (edit.filter) ch.filter = *edit.filter;
}

}  // namespace vexo
