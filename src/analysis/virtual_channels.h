#pragma once
// Recomputes the formula channels of a dataset from the current values, calibrations and
// filters of the channels they name, each after the formula channels it reads.

#include <cstddef>
#include <string>
#include <vector>

#include "data/dataset.h"

namespace vexo {

// The channels that carry a formula, ascending.
std::vector<std::size_t> formula_channel_indices(const Dataset& ds);

// Rewrites every formula channel in place and returns their indices in the order computed
// (empty without formula channels). A formula that does not parse gives a channel of NaN on
// the dataset's time base.
std::vector<std::size_t> recompute_virtual_channels(Dataset& ds);

}  // namespace vexo
