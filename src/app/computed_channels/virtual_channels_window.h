#pragma once
// The virtual-channels window: the formula channels of the session (editable), the channels
// the program computed (read-only, a click inserts them), and the editor with which a formula
// channel is added, changed or deleted. It only reads the session's data set: additions,
// changes and deletions come back as requests for the frame's channel step.

#include "data/dataset.h"
#include "session/channel_panel/channel_changes.h"
#include "session/computed_channels/virtual_channel_actions.h"
#include "session/computed_channels/virtual_channel_editor.h"

namespace vexo {

// Shows the window while `editor.open` is set (its close button clears it); the formula
// channel to add, change or delete, asked for this frame.
ChannelChanges show_virtual_channels_window(VirtualChannelEditor& editor, const Dataset& ds);

// The window's body, top to bottom, and what it asked for.
ChannelChanges virtual_channels_list(VirtualChannelEditor& editor, const Dataset& ds);

// The Add/Update button and, in Update mode, "Nouveau"; true when Add or Update was pressed.
bool virtual_channel_editor(VirtualChannelEditor& editor);

}  // namespace vexo
