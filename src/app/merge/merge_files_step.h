#pragma once
// The merge of the frame: the job that merges the sources beside the session, and the window
// that lists them, whose requests (remove, shift a clock, add, merge, close) are carried out
// after it is drawn.

#include <functional>
#include <optional>
#include <vector>

#include "VexoFramework/platform/file_dialogs.h"
#include "base/staged_copy.h"
#include "session/analysis/analysis_settings.h"
#include "session/loading/loaded_session.h"
#include "session/merge/merged_video.h"
#include "session/prefs/preference_state.h"
#include "session/shell/dialog_states.h"
#include "session/shell/session_jobs.h"
#include "session/status/status_line.h"

namespace vexo {

// The File menu's and the palette's command: shows the window.
void open_merge_window(MergeDialogState& dialog);

// Installs a finished merge in place of the loaded session and has the attached video follow
// the merged recording, when there is one; false when the install failed and the session
// stayed.
using MergeInstall = std::function<bool(MergedSession, std::optional<SessionPreparation>,
                                        const std::optional<MergedVideo>&)>;

// Each frame, open window or not: starts the worker once the session's copy is staged within
// `copies`, the frame's copy budget, and hands a finished merge to `install`; the merged
// entries then leave the list and the window closes.
void poll_merge(MergeDialogState& dialog, SessionJobs& jobs, const LoadedSession& loaded,
                CopyBudget& copies, const std::vector<AliasConfig>& aliases, StatusLine& status,
                const MergeInstall& install);

// The window while it is open, then its requests. True when a shifted clock changed the
// remembered VBOX offset, for the caller to store the preferences.
[[nodiscard]] bool show_merge_window(MergeDialogState& dialog, SessionJobs& jobs,
                                     const LoadedSession& loaded, PreferenceState& prefs,
                                     StatusLine& status, fw::FileDialogs* file_dialogs);

}  // namespace vexo
