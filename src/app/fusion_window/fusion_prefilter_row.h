#pragma once
// The choice of an IMU prefilter and the field of its parameter, on one line.

#include <string_view>

#include "data/filter.h"

namespace vexo {

// `label` names the sensor and keys the combo box. True when it applied a change.
bool fusion_prefilter_row(std::string_view label, Filter& filter);

}  // namespace vexo
