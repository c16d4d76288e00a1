#pragma once
// The corrected GPS channels of a base correction stored in the session as computed
// channels: when a run ends, and again after a fusion run replaced the computed channels.

#include <vector>

#include "rtk/corrected_channels.h"

namespace vexo {

struct Dataset;

// Each under its name, on its own times or the session's, with its unit.
void store_rtk_channels(Dataset& ds, const std::vector<rtk::CorrectedChannel>& channels);

}  // namespace vexo
