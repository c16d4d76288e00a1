#pragma once
// The channel-alias and channel-glossary windows, each while its flag is set.

#include <vector>

#include "VexoFramework/platform/file_dialogs.h"
#include "data/alias_config.h"
#include "session/channel_panel/channel_changes.h"
#include "session/channel_panel/channel_list_state.h"
#include "session/loading/loaded_session.h"
#include "session/shell/dialog_states.h"
#include "session/status/status_line.h"

namespace vexo {

// The alias window edits the list in place and asks the channel step to resolve it again.
[[nodiscard]] ChannelChanges alias_window_step(DialogStates& dialogs, const LoadedSession& loaded,
                                               std::vector<AliasConfig>& aliases);
// The glossary's import and export use the native dialogs, none in a state without them.
void glossary_window_step(DialogStates& dialogs, const LoadedSession& loaded,
                          ChannelListState& channel_list, StatusLine& status,
                          fw::FileDialogs* file_dialogs);

}  // namespace vexo
