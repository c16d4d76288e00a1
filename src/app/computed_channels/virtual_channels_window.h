#pragma once
// The virtual-channels window: the formula channels of the session (editable), the channels
// the program computed (read-only, a click inserts them), and the editor with which a formula
// channel is added, changed or deleted. It works on the session's data set directly and
// recomputes every formula channel after a change; the host repairs the plot windows.

#include <vector>

#include "analysis/virtual_channels.h"
#include "data/dataset.h"
#include "session/computed_channels/virtual_channel_actions.h"
#include "session/computed_channels/virtual_channel_editor.h"

namespace vexo {

// Shows the window while `editor.open` is set (its close button clears it). True when a
// formula channel was added, changed or deleted this frame.
bool show_virtual_channels_window(VirtualChannelEditor& editor, Dataset& ds);
// The same, also listing the formulas the recomputation refused for their resources.
bool show_virtual_channels_window(VirtualChannelEditor& editor, Dataset& ds,
                                  std::vector<FormulaRefusal>& refusals);

// The window's body, top to bottom; true when the table changed (already recomputed).
bool virtual_channels_list(VirtualChannelEditor& editor, Dataset& ds,
                           std::vector<FormulaRefusal>& refusals);

// The Add/Update button and, in Update mode, "Nouveau"; true when the table changed (not
// yet recomputed).
bool virtual_channel_editor(VirtualChannelEditor& editor, Dataset& ds);

}  // namespace vexo
