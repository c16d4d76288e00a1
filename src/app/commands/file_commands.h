#pragma once
// The File menu's commands that act at once: open a data file through the native dialog,
// and save the session as a V3D file.

#include <filesystem>
#include <optional>

#include "VexoFramework/platform/file_dialogs.h"
#include "session/analysis/analysis_settings.h"
#include "session/loading/loaded_session.h"
#include "session/loading/session_file_read.h"
#include "session/status/status_line.h"

namespace vexo {

// Without native dialogs (a null `dialogs`) both do nothing.
//
// The open dialog with the seven format filters (every supported extension first); the
// chosen file goes to `open_path`, whose reader is picked by the extension alone. A cancel
// changes nothing, the status line included.
void open_file_dialog(fw::FileDialogs* dialogs, SessionOpens& opening,
                      const std::vector<AliasConfig>& aliases);

// Without a session: nothing. Otherwise the save dialog proposes "<stem>.v3d"; a name
// typed without an extension gets ".v3d". The file holds the session with the lap settings
// (or, after laps were deleted by hand, only the remaining laps end to end with a manual cut
// at each junction) and the aliases, but not the channels the aliases made: those are rebuilt
// from the aliases when the file is opened again. Success clears `error_text`, counts the
// session as saved and gives the path written; failure puts the writer's message there.
std::optional<std::filesystem::path> save_v3d_file(fw::FileDialogs* dialogs, LoadedSession& loaded,
                                                   const AnalysisSettings& analysis,
                                                   StatusLine& status);

}  // namespace vexo
