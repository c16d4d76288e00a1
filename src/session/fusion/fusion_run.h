#pragma once
// The fusion run the dock asks for: the chosen mode over the whole session, on the UI thread
// in the frame of the request (the interface waits for it), its channels installed by the
// frame's channel step.

#include <optional>
#include <vector>

#include "data/dataset.h"
#include "data/fusion_config.h"

namespace vexo {

struct FusionDockState;
struct LoadedSession;

// The channels of the mode `config` names, computed on `ds`. Every mode gives a list, empty
// when it cannot compute (which removes the earlier fused channels all the same).
std::optional<std::vector<Channel>> run_fusion_mode(const Dataset& ds, const FusionConfig& config);

// When the dock asked for a run this frame and a session and settings are there: runs the
// mode on a copy of the settings as the frame left them and asks the channel step to put its
// channels in place of the earlier fused ones. The request is taken either way. A session
// whose time base is only its two ends (a camera recording's) is read on its IMU's own
// times, which the channels then keep.
void run_fusion(FusionDockState& dock, const std::optional<FusionConfig>& config,
                LoadedSession& loaded);

}  // namespace vexo
