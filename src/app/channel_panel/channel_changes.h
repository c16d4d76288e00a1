#pragma once
// The frame's channel step: the windows that ask for channel edits are shown, then every edit
// of the channel table the frame collected (from the channel list, the commands, the jobs and
// these windows) is made at once, after every window of the frame was drawn.

#include "session/channel_panel/channel_changes.h"

namespace vexo {

// Takes the calibration edits of the active tab's windows, shows the function reference and
// the virtual-channels window (with a session), then applies the frame's channel changes.
void channel_changes_step(const ChannelChangeTargets& targets);

}  // namespace vexo
