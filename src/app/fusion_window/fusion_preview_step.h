#pragma once
// The wizard's last step: a summary of the settings and the compute button. It shows settings
// only; a run's channels show in the channel list, the maps and the plots.

#include "data/fusion_config.h"

namespace vexo {

// True when the compute button was clicked.
bool fusion_preview_step(const FusionConfig& config);

}  // namespace vexo
