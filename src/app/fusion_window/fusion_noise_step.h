#pragma once
// The wizard's second step: the presets, then six sections of noise, gate, prefilter, vehicle,
// single-antenna and start-up settings, each drawn (and able to change anything) only while
// the user keeps it open.

#include "data/fusion_config.h"

namespace vexo {

// Sets `changed` on every change it applies; never clears it.
void fusion_noise_step(FusionConfig& config, bool& changed);

}  // namespace vexo
