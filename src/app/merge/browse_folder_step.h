#pragma once
// The folder browser of the frame: the recordings of one folder with their details, a
// double click opening one as the session.

#include <vector>

#include "VexoFramework/platform/file_dialogs.h"
#include "session/analysis/analysis_settings.h"
#include "session/loading/session_file_read.h"
#include "session/shell/dialog_states.h"

namespace vexo {

// The File menu's and the palette's command: shows the window, and asks for a folder at
// once when none was ever chosen.
void open_folder_browser(BrowseState& browse, fw::FileDialogs* dialogs);

// Asks for a folder (the native dialog, on the UI thread) and starts reading it in the
// background: the folder becomes the browsed one at once and its rows come in as they are
// read. A cancelled dialog changes nothing.
void scan_run_folder(BrowseState& browse, fw::FileDialogs* dialogs);

// Each frame: takes the rows a reading has sent, then draws the window while it is open. A
// recording double-clicked is opened with the alias rules of the analysis settings.
void browse_folder_step(BrowseState& browse, fw::FileDialogs* dialogs, SessionOpens& opening,
                        const std::vector<AliasConfig>& aliases);

}  // namespace vexo
