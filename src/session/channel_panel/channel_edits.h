#pragma once
// Filter and calibration changes made in the channel list's context menu, applied once per
// frame after the list is drawn, with every curve that shows a changed channel refreshed.

#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

#include "session/shell/app_state.h"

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

// Applies the edits in order (an index outside the table is ignored) to the session and to
// the same channel of the joined-laps view, computes the formula channels again, then
// refreshes, in every window of every tab, the value and X curves of the changed and the
// recomputed channels against the data set the plots show. Nothing happens for an empty list;
// without a session the edits are dropped.
void apply_channel_edits(LoadedSession& loaded, const Comparison& compare, ViewState& view,
                         FormulaRecompute& formulas, StatusLine& status,
                         std::vector<ChannelEdit> edits);

}  // namespace vexo
