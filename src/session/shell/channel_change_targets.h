#pragma once
#include "session/channel_panel/channel_changes.h"
#include "session/shell/app_state.h"

namespace vexo {

// The state's records the frame's channel step changes.
ChannelChangeTargets channel_change_targets(AppState& state);

}  // namespace vexo
