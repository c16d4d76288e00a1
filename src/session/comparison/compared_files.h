#pragma once
// Adding a file to the comparison: read it the way the session is read, give it the open
// session's channel setup once and for all, and append it to the compared files.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "VexoFramework/platform/file_dialogs.h"
#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"
#include "session/status/status_line.h"
#include "session/view/view_state.h"

namespace vexo {

// The file name of the path, or the whole text when the path names no file.
std::string file_display_name(std::string_view path);

// The single filter of the add-file dialog, in the current language.
std::vector<fw::FileFilter> compared_file_filters();

// Gives `added` the channel setup of the open session: the session's formula channels it
// lacks (empty, to be evaluated), and each namesake's calibration and filter in place of its
// own; then every calibration and filter it holds is applied to the values and removed. From
// then on the file's values are shown as they are, and later changes in the session do not
// reach them. Without a session the file stays as read.
void adopt_session_channel_setup(Dataset& added, const Dataset* session);

// Reads `path` and appends it to the compared files, unticked, then recomputes the laps of
// every session. A failure leaves "Comparaison : <reader's text>" in the status line and
// changes nothing else.
void add_compared_file(LoadedSession& loaded, Comparison& compare, ViewState& view,
                       StatusLine& status, const LapConfig& lap_config,
                       const std::filesystem::path& path);

}  // namespace vexo
