#include "session/loading/session_guard.h"

#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "i18n/i18n.h"
#include "session/loading/session_lifecycle.h"

namespace vexo {

namespace {

std::string current_exception_text() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return translate("Mémoire insuffisante.", "Out of memory.");
  } catch (const std::length_error&) {  // a size read from a file beyond what can be held
    return translate("Mémoire insuffisante.", "Out of memory.");
  } catch (...) {
    return translate("Erreur inattendue.", "Unexpected error.");
  }
}

// The records an install replaces. Taken before it starts: each one is moved out whole (no
// copy of sessions or windows) and the fresh record the install starts from, with what
// outlives a session, is left in its place; the settings it edits are copied. Putting them
// back only moves, so it cannot fail for lack of memory.
struct InstallSnapshot {
  LoadedSession loaded;
  Comparison compare;
  SessionJobs jobs;
  AnalysisSettings analysis;
  StatusLine status;
  ViewState view;
};

InstallSnapshot take_snapshot(AppState& state) {
  InstallSnapshot snap;
  // Copies first: should one fail, nothing has been moved yet.
  snap.analysis = state.analysis;
  snap.status = state.status;
  LoadedSession loaded = kept_across_sessions(state.loaded, SessionChange::Install);
  Comparison compare = kept_across_sessions(state.compare, SessionChange::Install);
  ViewState view = kept_across_sessions(state.view, SessionChange::Install);
  snap.loaded = std::exchange(state.loaded, std::move(loaded));
  snap.compare = std::exchange(state.compare, std::move(compare));
  snap.jobs = std::exchange(state.jobs, SessionJobs{});
  snap.view = std::exchange(state.view, std::move(view));
  return snap;
}

void restore_snapshot(AppState& state, InstallSnapshot& snap) {
  state.loaded = std::move(snap.loaded);
  state.compare = std::move(snap.compare);
  state.jobs = std::move(snap.jobs);
  state.analysis = std::move(snap.analysis);
  state.status = std::move(snap.status);
  state.view = std::move(snap.view);
  state.view.decimation_share.clear();  // may hold points of the session that failed to install
}

}  // namespace

bool run_guarded(StatusLine& status, const std::function<void()>& step) {
  try {
    step();
    return true;
  } catch (...) {
    status.error_text = current_exception_text();
    return false;
  }
}

bool install_or_restore(AppState& state, const std::function<void(AppState&)>& install,
                        LoadedSession* replaced) {
  std::optional<InstallSnapshot> snap;
  if (!run_guarded(state.status, [&] { snap = take_snapshot(state); })) return false;
  try {
    install(state);
    if (replaced) *replaced = std::move(snap->loaded);
    return true;
  } catch (...) {
    std::string text = current_exception_text();
    restore_snapshot(state, *snap);
    state.status.error_text = std::move(text);
    return false;
  }
}

}  // namespace vexo
