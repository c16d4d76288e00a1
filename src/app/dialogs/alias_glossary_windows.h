#pragma once
// The channel-alias and channel-glossary windows, each while its flag is set, with what
// the frame does after an alias edit (the alias channels made again, curves rebound, laps).

#include "VexoFramework/platform/file_dialogs.h"
#include "session/channel_panel/channel_list_state.h"
#include "session/comparison/comparison_state.h"
#include "session/dialogs/dialog_states.h"
#include "session/layout/view_state.h"
#include "session/loading/loaded_session.h"
#include "session/shell/analysis_settings.h"
#include "session/shell/status_line.h"

namespace vexo {

void alias_window_step(DialogStates& dialogs, LoadedSession& loaded, Comparison& compare,
                       ViewState& view, AnalysisSettings& analysis);
// The glossary's import and export use the native dialogs, none in a state without them.
void glossary_window_step(DialogStates& dialogs, const LoadedSession& loaded,
                          ChannelListState& channel_list, StatusLine& status,
                          fw::FileDialogs* file_dialogs);

}  // namespace vexo
