#pragma once
// Quitting with session work that only a session file keeps (the lap split, the computed
// channels): the program asks first, as closing the session would drop the same things.
// The window offers to save the session as a V3D file, to quit without saving, or to stay.

#include <string>

#include "VexoFramework/platform/file_dialogs.h"
#include "session/shell/app_state.h"

namespace vexo {

// What the program does when told to quit (the window's close control, File → Quit): the
// automatic layout save runs once more, then true when it may close now; false when the
// question is shown instead (or already is).
bool quit_requested(AppState& state);

// One-frame answers of the buttons, all false at the start of the frame.
struct QuitDialogRequests {
  bool save = false;
  bool quit = false;
  bool cancel = false;
};

void quit_confirm_dialog(const std::string& name, QuitDialogRequests& requests);

// While `quit_dialog.open`: the window, then its answer. Save → the V3D save dialog; once the
// file is written it is the file reopened at the next start, and the program closes. Quit
// without saving → the program closes. Cancel or the title bar's control → it stays.
void quit_confirm_step(QuitConfirmState& dialog, LoadedSession& loaded,
                       const AnalysisSettings& analysis, PreferenceState& prefs,
                       StatusLine& status, fw::FileDialogs* file_dialogs);

}  // namespace vexo
