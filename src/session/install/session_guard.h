#pragma once
// The UI thread's boundary around opening and installing a session. A reader or an install
// that throws (a file too large for memory, a fault in a reader) must not end the program
// nor leave half a session behind: the exception becomes the status line's error and the
// previous session stays as it was.

#include <functional>

#include "session/analysis/analysis_settings.h"
#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"
#include "session/shell/session_jobs.h"
#include "session/status/guarded_step.h"
#include "session/view/view_state.h"

namespace vexo {

// What an install replaces, lent by the state that holds it.
struct InstallRecords {
  LoadedSession& loaded;
  Comparison& compare;
  SessionJobs& jobs;
  AnalysisSettings& analysis;
  StatusLine& status;
  ViewState& view;
};

// Runs `install`, which changes the records it holds. When it throws, what an install replaces (the
// session and all derived from it, the comparison, the analysis settings, the view with its tabs
// and windows, the jobs, the status line) is put back whole, then the error is shown. True when
// `install` returned; the session it replaced is then moved to `replaced` when given.
bool install_or_restore(InstallRecords records, const std::function<void()>& install,
                        LoadedSession* replaced = nullptr);

}  // namespace vexo
