#pragma once
// A layout's channel settings laid onto a session's table.

#include "data/dataset.h"
#include "session/channel_panel/channel_changes.h"

namespace vexo {

// Adds the virtual channels the table lacks, then sets the calibrations and filters of the
// channels named (names not in the table are skipped), as `settings` says.
void apply_channel_settings(Dataset& ds, const ApplyChannelSettings& settings);

}  // namespace vexo
