#pragma once
// The wizard's first step: the mode, the channel and factor of each of the eleven inputs, and
// the antenna lever arm.

#include <string_view>

#include "data/dataset.h"
#include "data/fusion_config.h"

namespace vexo {

// Sets `changed` on every change it applies; never clears it.
void fusion_inputs_step(FusionConfig& config, const Dataset& session, bool& changed);

// One row of the "fusion_inputs" grid: the label, the channel list (with "—" for none) and the
// factor. True when the row applied a change, also when the channel picked is the one held.
bool fusion_input_row(std::string_view label, InputRef& input, const Dataset& session);

}  // namespace vexo
