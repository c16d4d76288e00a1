#pragma once
// The UI thread's boundary around opening and installing a session. A reader or an install
// that throws (a file too large for memory, a fault in a reader) must not end the program
// nor leave half a session behind: the exception becomes the status line's error and the
// previous session stays as it was.

#include <functional>

#include "session/shell/app_state.h"
#include "session/status/guarded_step.h"

namespace vexo {

// Runs `install`, which changes the state it holds. When it throws, what an install replaces (the
// session and all derived from it, the comparison, the analysis settings, the view with its tabs
// and windows, the jobs, the status line) is put back whole, then the error is shown. True when
// `install` returned; the session it replaced is then moved to `replaced` when given.
bool install_or_restore(AppState& state, const std::function<void()>& install,
                        LoadedSession* replaced = nullptr);

}  // namespace vexo
