#pragma once
// A filter or calibration change of one channel, as the channel list's context menu and the
// plot windows ask for it.

#include <cstddef>
#include <optional>
#include <variant>

#include "data/dataset.h"

namespace vexo {

struct CalibrationUnchanged {
  bool operator==(const CalibrationUnchanged&) const = default;
};
struct CalibrationRemoved {
  bool operator==(const CalibrationRemoved&) const = default;
};
using CalibrationChange = std::variant<CalibrationUnchanged, CalibrationRemoved, ChannelCal>;

struct ChannelEdit {
  CalibrationChange calibration = CalibrationUnchanged{};
  std::size_t channel = 0;       // into the session's channel table
  std::optional<Filter> filter;  // none: unchanged
  bool operator==(const ChannelEdit&) const = default;
};

// Gives `ch` the edit's calibration and filter.
void apply_channel_edit(Channel& ch, const ChannelEdit& edit);

}  // namespace vexo
