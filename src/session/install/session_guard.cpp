#include "session/install/session_guard.h"

#include <string>
#include <utility>

#include "session/install/session_lifecycle.h"

namespace vexo {

namespace {

// The records an install replaces, as they stand and as the install starts from them.
struct InstallSnapshot {
  LoadedSession loaded;
  Comparison compare;
  SessionJobs jobs;
  AnalysisSettings analysis;
  StatusLine status;
  ViewState view;
};

// The fresh records an install starts from, with what outlives a session; the settings it
// edits are copies. Made before anything is moved: should a copy fail, nothing has changed.
InstallSnapshot fresh_records(const InstallRecords& records) {
  InstallSnapshot fresh;
  fresh.analysis = records.analysis;
  fresh.status = records.status;
  fresh.loaded = kept_across_sessions(records.loaded, SessionChange::Install);
  fresh.compare = kept_across_sessions(records.compare, SessionChange::Install);
  fresh.view = kept_across_sessions(records.view, SessionChange::Install);
  return fresh;
}

}  // namespace

bool install_or_restore(InstallRecords records, const std::function<void()>& install,
                        LoadedSession* replaced) {
  std::optional<InstallSnapshot> snap;
  if (!run_guarded(records.status, [&] { snap = fresh_records(records); })) return false;
  // Trades the state's records for the snapshot's, whole: the first call puts the fresh
  // records in place and keeps the previous ones (no copy of sessions or windows), the second
  // puts those back. Moves only, so it cannot fail for lack of memory.
  const auto swap_records = [&] {
    std::swap(records.loaded, snap->loaded);
    std::swap(records.compare, snap->compare);
    std::swap(records.jobs, snap->jobs);
    std::swap(records.analysis, snap->analysis);
    std::swap(records.status, snap->status);
    std::swap(records.view, snap->view);
  };
  swap_records();
  try {
    install();
    if (replaced) *replaced = std::move(snap->loaded);
    return true;
  } catch (...) {
    std::string text = current_exception_text();
    swap_records();
    records.view.decimation_share.clear();  // may hold points of the session that failed to install
    records.status.error_text = std::move(text);
    return false;
  }
}

}  // namespace vexo
